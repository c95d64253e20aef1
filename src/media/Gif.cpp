// The first image of a GIF through giflib's record-level interface, so that later
// frames of an animation are never decoded or stored.

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "media/BitmapShrink.h"
#include "media/Decoders.h"

namespace dorix {

namespace {

struct Source {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* buffer, int wanted) {
  auto* src = static_cast<Source*>(gif->UserData);
  const size_t n = std::min(src->size - src->at, static_cast<size_t>(std::max(wanted, 0)));
  std::memcpy(buffer, src->data + src->at, n);
  src->at += n;
  return static_cast<int>(n);
}

struct CloseGif {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

[[noreturn]] void InvalidData() {
  throw PictureError("Invalid GIF data");
}

// Always 256 entries, so that every colour index a damaged file holds is in range.
using Palette = std::array<uint32_t, 256>;

Palette MakePalette(const ColorMapObject* map) {
  Palette p{};
  if (!map || !map->Colors) {
    // GIF89a suggests black and white as the first two entries of a default table.
    p[1] = 0xffffff;
    return p;
  }
  const int n = std::clamp(map->ColorCount, 0, 256);
  for (int i = 0; i < n; ++i) {
    const GifColorType& c = map->Colors[i];
    p[i] = static_cast<uint32_t>(c.Blue) << 16 | static_cast<uint32_t>(c.Green) << 8 | c.Red;
  }
  return p;
}

// The transparent colour index of a graphic control extension, or -1.
int TransparentIndex(const GifByteType* block) {
  if (block && block[0] >= 4 && (block[1] & 1)) return block[4];
  return -1;
}

// Rows of an interlaced image arrive in four passes: every 8th from 0, every 8th
// from 4, every 4th from 2, every 2nd from 1.
int InterlacedRow(int n, int height) {
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const int rows = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
    if (n < rows) return kStart[pass] + n * kStep[pass];
    n -= rows;
  }
  return height;
}

}  // namespace

Bitmap DecodeGif(const uint8_t* data, size_t size, FitBox box) {
  if (size < 3 || std::memcmp(data, "GIF", 3) != 0) throw PictureError("Invalid GIF signature");
  if (size < 6 || (std::memcmp(data + 3, "87a", 3) != 0 && std::memcmp(data + 3, "89a", 3) != 0))
    throw PictureError("Unsupported GIF version");

  Source src{data, size};
  int error = 0;
  std::unique_ptr<GifFileType, CloseGif> gif(DGifOpen(&src, &ReadBytes, &error));
  if (!gif) InvalidData();
  const int screenW = gif->SWidth, screenH = gif->SHeight;
  if (screenW > 0 && screenH > 0) CheckPictureSize(screenW, screenH);

  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) InvalidData();
    if (type == TERMINATE_RECORD_TYPE) InvalidData();  // no image at all
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) InvalidData();
      if (code == GRAPHICS_EXT_FUNC_CODE) transparent = TransparentIndex(block);
      while (block)
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) InvalidData();
      continue;
    }
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    InvalidData();
  }
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) InvalidData();
  const GifImageDesc& image = gif->Image;
  if (image.Width <= 0 || image.Height <= 0) {
    if (screenW <= 0 || screenH <= 0) InvalidData();
  } else {
    CheckPictureSize(image.Width, image.Height);
  }

  // A screen of no size is taken to be the first image's extent.
  const int width = screenW > 0 && screenH > 0 ? screenW : image.Left + image.Width;
  const int height = screenW > 0 && screenH > 0 ? screenH : image.Top + image.Height;
  CheckPictureSize(width, height);
  const Palette global = MakePalette(gif->SColorMap);
  const Palette palette = image.ColorMap ? MakePalette(image.ColorMap) : global;

  const uint32_t background = gif->SColorMap && gif->SBackGroundColor >= 0 && gif->SBackGroundColor < 256
                                  ? global[gif->SBackGroundColor]
                                  : 0;

  // With a box the rows go straight into the fitted size as they come (the full-size
  // picture is never held): a tiny file may declare a screen of a hundred megapixels.
  const PixelSize fitted = FitInBox(width, height, box);
  const bool shrink = fitted.width != width || fitted.height != height;
  Bitmap out(shrink ? 0 : width, shrink ? 0 : height);
  std::unique_ptr<AreaShrinker> shrinker;
  Bitmap backgroundRow;       // one row of the background, when shrinking
  std::vector<uint8_t> done;  // rows added to the shrinker
  Bitmap rowBuffer;
  if (shrink) {
    shrinker = std::make_unique<AreaShrinker>(width, height, fitted.width, fitted.height);
    backgroundRow = Bitmap(width, 1);
    backgroundRow.Fill(background);
    rowBuffer = Bitmap(width, 1);
    done.assign(static_cast<size_t>(height), 0);
  } else if (background != 0) {
    out.Fill(background);
  }

  std::vector<GifPixelType> line(static_cast<size_t>(std::max(image.Width, 0)));
  const int left = std::clamp(image.Left, 0, width), right = std::clamp(image.Left + image.Width, 0, width);
  for (int n = 0; n < image.Height; ++n) {
    // A damaged or truncated raster keeps the rows decoded before the damage.
    if (DGifGetLine(gif.get(), line.data(), image.Width) == GIF_ERROR) break;
    const int y = image.Top + (image.Interlace ? InterlacedRow(n, image.Height) : n);
    if (y < 0 || y >= height) continue;
    if (shrink && done[static_cast<size_t>(y)]) continue;
    uint8_t* row = shrink ? rowBuffer.Row(0) : out.Row(y);
    if (shrink) std::memcpy(row, backgroundRow.Row(0), static_cast<size_t>(width) * 3);
    for (int x = left; x < right; ++x) {
      const GifPixelType index = line[x - image.Left];
      if (index == transparent) continue;
      const uint32_t c = palette[index];
      row[x * 3] = static_cast<uint8_t>(c >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(c);
    }
    if (shrink) {
      shrinker->AddRow(y, row);
      done[static_cast<size_t>(y)] = 1;
    }
  }
  if (!shrink) return out;
  for (int y = 0; y < height; ++y)
    if (!done[static_cast<size_t>(y)]) shrinker->AddRow(y, backgroundRow.Row(0));
  return shrinker->Finish();
}

void LoadGifToBitmap(Bitmap& target, const std::string& fileName, FitBox box) {
  const std::vector<uint8_t> bytes = ReadPictureFile(fileName);
  target = DecodeGif(bytes.data(), bytes.size(), box);
}

}  // namespace dorix
