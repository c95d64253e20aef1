// WebP through libwebp: the container (canvas, colour profile, EXIF, frames) through its
// demuxer, the first frame through its decoder, which scales into the fitted size
// itself as it decodes, so that the full-size picture is never held.

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <vector>

#include "media/BitmapOrient.h"
#include "media/ColorProfile.h"
#include "media/Decoders.h"
#include "media/Exif.h"
#include "media/Flatten.h"

namespace dorix {

namespace {

struct DeleteDemuxer {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

[[noreturn]] void Fail(const std::string& reason) {
  throw PictureError("WebP error: " + reason);
}

const char* StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "a feature of the file is not supported";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "the file ends before the picture does";
    default:
      return "the picture data is damaged";
  }
}

// A chunk of the container, or an empty one.
std::vector<uint8_t> Chunk(WebPDemuxer* demux, const char* fourcc) {
  WebPChunkIterator chunk;
  std::vector<uint8_t> bytes;
  if (WebPDemuxGetChunk(demux, fourcc, 1, &chunk)) {
    bytes.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  return bytes;
}

struct Frame {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

// Decodes the frame's bitstream at width x height into rows of stride bytes, three
// samples a pixel (BGR) or four with alpha premultiplied (bgrA).
void DecodeFrame(const Frame& frame, int width, int height, bool alpha, uint8_t* out, size_t stride) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) Fail("the library does not match");
  if (width != frame.width || height != frame.height) {
    config.options.use_scaling = 1;
    config.options.scaled_width = width;
    config.options.scaled_height = height;
  }
  // The lossy decoder filters and writes out rows on a second thread.
  config.options.use_threads = 1;
  config.output.colorspace = alpha ? MODE_bgrA : MODE_BGR;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = out;
  config.output.u.RGBA.stride = static_cast<int>(stride);
  config.output.u.RGBA.size = stride * static_cast<size_t>(height);
  const VP8StatusCode status = WebPDecode(frame.bytes, frame.size, &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) Fail(StatusText(status));
}

// A frame that covers the canvas, scaled by the decoder straight to the size wanted.
Bitmap DecodeScaled(const Frame& frame, PixelSize need, bool alpha, const std::array<uint16_t, 3>& under) {
  Bitmap picture(need.width, need.height);
  if (!alpha) {
    DecodeFrame(frame, need.width, need.height, false, picture.Data(), picture.Stride());
    return picture;
  }
  const size_t stride = static_cast<size_t>(need.width) * 4;
  std::vector<uint8_t> bgra(stride * static_cast<size_t>(need.height));
  DecodeFrame(frame, need.width, need.height, true, bgra.data(), stride);
  for (int y = 0; y < need.height; ++y)
    FlattenRow(bgra.data() + stride * static_cast<size_t>(y), need.width, under, true, picture.Row(y));
  return picture;
}

// A first frame that leaves part of the canvas bare (animations may start small): the
// frame scaled by the decoder to its share of the fitted canvas and laid there on the
// background colour. The cost follows the fitted size and the frame, never the canvas,
// which a small file may declare vast; the frame's edges land on whole fitted pixels.
Bitmap DecodeOnCanvas(const Frame& frame, int canvasWidth, int canvasHeight, PixelSize need,
                      const std::array<uint16_t, 3>& under) {
  Bitmap picture(need.width, need.height);
  picture.Fill(ColorOf(under));
  const auto scaled = [](int at, int fitted, int whole) {
    return static_cast<int>((int64_t{at} * fitted + whole / 2) / whole);
  };
  const int left = scaled(frame.x, need.width, canvasWidth), top = scaled(frame.y, need.height, canvasHeight);
  const int width = scaled(frame.x + frame.width, need.width, canvasWidth) - left;
  const int height = scaled(frame.y + frame.height, need.height, canvasHeight) - top;
  if (width <= 0 || height <= 0) return picture;  // too small to show at this size
  const size_t stride = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> bgra(stride * static_cast<size_t>(height));
  DecodeFrame(frame, width, height, true, bgra.data(), stride);
  for (int y = 0; y < height; ++y)
    FlattenRow(bgra.data() + stride * static_cast<size_t>(y), width, under, true,
               picture.Row(top + y) + static_cast<size_t>(left) * 3);
  return picture;
}

}  // namespace

Bitmap DecodeWebp(const uint8_t* data, size_t size, FitBox box, uint32_t background) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WEBP", 4) != 0)
    Fail("not a WebP file");
  const WebPData whole{data, size};
  const std::unique_ptr<WebPDemuxer, DeleteDemuxer> demux(WebPDemux(&whole));
  if (!demux) Fail("the file is damaged or cut short");
  const int canvasWidth = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
  const int canvasHeight = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
  CheckPictureSize(canvasWidth, canvasHeight);

  Frame frame;
  bool alpha = false;
  {
    WebPIterator it;
    if (!WebPDemuxGetFrame(demux.get(), 1, &it)) Fail("the file holds no picture");
    frame = {it.fragment.bytes, it.fragment.size, it.x_offset, it.y_offset, it.width, it.height};
    alpha = it.has_alpha != 0;
    const bool complete = it.complete;
    WebPDemuxReleaseIterator(&it);
    if (!complete) Fail("the file ends before the picture does");
  }
  if (frame.x < 0 || frame.y < 0 || frame.width <= 0 || frame.height <= 0 ||
      frame.x + frame.width > canvasWidth || frame.y + frame.height > canvasHeight)
    Fail("a frame lies outside the picture");

  const std::vector<uint8_t> exif = Chunk(demux.get(), "EXIF");
  const std::vector<uint8_t> icc = Chunk(demux.get(), "ICCP");
  const int orientation = exif.empty() ? 1 : ExifChunkOrientation(exif.data(), exif.size());
  const bool swap = OrientationSwapsAxes(orientation);
  const PixelSize fitted =
      FitInBox(swap ? canvasHeight : canvasWidth, swap ? canvasWidth : canvasHeight, box);
  const PixelSize need = swap ? PixelSize{fitted.height, fitted.width} : fitted;

  const SrgbConversion conversion = SrgbConversion::FromIcc(icc.data(), icc.size());
  const std::array<uint16_t, 3> under = conversion.BackgroundInSource(background);
  const bool coversCanvas =
      frame.x == 0 && frame.y == 0 && frame.width == canvasWidth && frame.height == canvasHeight;
  Bitmap picture = coversCanvas ? DecodeScaled(frame, need, alpha, under)
                                : DecodeOnCanvas(frame, canvasWidth, canvasHeight, need, under);
  conversion.Apply(picture);
  return OrientBitmap(std::move(picture), orientation);
}

}  // namespace dorix
