/*
 * Registers a libheif decoder plugin for HEVC built on libde265, which starts up to four worker
 * threads per decoder. libheif creates a Decoder through NewDecoder, hands it the coded data
 * through PushData, calls DecodeImage for one picture and frees it with FreeDecoder. PushData
 * splits the data into NAL units and marks the Decoder damaged rather than failing, so a truncated
 * stream is reported by DecodeImage. DecodeImage decodes until libde265 holds a picture, Convert
 * copies its planes into a new heif_image, and SetNclx attaches the stream's colour description.
 */
#include "media/HevcThreads.h"

#include <libde265/de265.h>
#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

namespace dorix {

namespace {

// Above libheif's own libde265 decoder (100), so that ours is chosen.
constexpr int kPriority = 150;
// hardware_concurrency can report 0, so the count is clamped to between 1 and this.
constexpr int kMostThreads = 4;

struct Decoder {
  de265_decoder_context* context = nullptr;
  bool damaged = false;  // a NAL unit's length ran past the data
};

heif_error Ok() {
  return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

heif_error Failure(const char* message) {
  return {heif_error_Decoder_plugin_error, heif_suberror_Unspecified, message};
}

const char* Name() {
  return "libde265 with worker threads";
}

void Nothing() {}

int Supports(heif_compression_format format) {
  return format == heif_compression_HEVC ? kPriority : 0;
}

heif_error NewDecoder(void** out) {
  auto decoder = std::make_unique<Decoder>();
  decoder->context = de265_new_decoder();
  if (!decoder->context) return Failure("libde265 could not start");
  // With 8 cores this gives 4 threads; with 0 reported it gives 1.
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostThreads);
  de265_start_worker_threads(decoder->context, threads);
  *out = decoder.release();
  return Ok();
}

void FreeDecoder(void* raw) {
  auto* decoder = static_cast<Decoder*>(raw);
  if (!decoder) return;
  de265_free_decoder(decoder->context);
  delete decoder;
}

// libheif hands over NAL units each behind its length in four bytes, big-endian.
heif_error PushData(void* raw, const void* data, size_t size) {
  auto* decoder = static_cast<Decoder*>(raw);
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    if (size < 4) {
      // A length prefix cut short is only recorded, and the push still succeeds; DecodeImage turns
      // it into a failure.
      decoder->damaged = true;
      break;
    }
    // For example, the bytes 00 00 01 00 announce a NAL unit of 256 bytes after them.
    const size_t length = size_t{p[0]} << 24 | size_t{p[1]} << 16 | size_t{p[2]} << 8 | size_t{p[3]};
    p += 4, size -= 4;
    // A unit claiming more bytes than remain stops the loop; nothing past it is pushed.
    if (length > size) {
      decoder->damaged = true;
      break;
    }
    if (de265_push_NAL(decoder->context, p, static_cast<int>(length), 0, nullptr) != DE265_OK)
      return Failure("libde265 refused the coded data");
    p += length, size -= length;
  }
  return Ok();
}

struct NclxFree {
  void operator()(heif_color_profile_nclx* n) const { heif_nclx_color_profile_free(n); }
};

// The stream's own colour description, as libheif's decoder gives it.
void SetNclx(heif_image* image, const de265_image* picture) {
  // The unique_ptr frees the allocated profile on every return path, including the early one when
  // allocation fails.
  const std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(heif_nclx_color_profile_alloc());
  if (!nclx) return;
  // Values libheif does not know are left as allocated (unspecified).
  (void)heif_nclx_color_profile_set_color_primaries(
      nclx.get(), static_cast<uint16_t>(de265_get_image_colour_primaries(picture)));
  (void)heif_nclx_color_profile_set_transfer_characteristics(
      nclx.get(), static_cast<uint16_t>(de265_get_image_transfer_characteristics(picture)));
  (void)heif_nclx_color_profile_set_matrix_coefficients(
      nclx.get(), static_cast<uint16_t>(de265_get_image_matrix_coefficients(picture)));
  // This flag is set on the struct directly, as no setter is called for it.
  nclx->full_range_flag = static_cast<uint8_t>(de265_get_image_full_range_flag(picture));
  (void)heif_image_set_nclx_color_profile(image, nclx.get());
}

heif_error Convert(const de265_image* picture, heif_image** out) {
  const de265_chroma chroma = de265_get_chroma_format(picture);
  const bool grey = chroma == de265_chroma_mono;
  const heif_chroma format = grey                         ? heif_chroma_monochrome
                             : chroma == de265_chroma_420 ? heif_chroma_420
                             : chroma == de265_chroma_422 ? heif_chroma_422
                                                          : heif_chroma_444;
  // Plane 0 gives the picture's size; chroma planes may be smaller and are sized one by one below.
  const int width = de265_get_image_width(picture, 0), height = de265_get_image_height(picture, 0);
  if (width <= 0 || height <= 0) return Failure("the decoded picture is empty");
  heif_image* image = nullptr;
  heif_error error = heif_image_create(
      width, height, grey ? heif_colorspace_monochrome : heif_colorspace_YCbCr, format, &image);
  if (error.code != heif_error_Ok) return error;
  const heif_channel channels[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
  for (int c = 0; c < (grey ? 1 : 3); ++c) {
    const int w = de265_get_image_width(picture, c), h = de265_get_image_height(picture, c);
    const int bits = de265_get_bits_per_pixel(picture, c);
    int fromStride = 0;
    const uint8_t* from = de265_get_image_plane(picture, c, &fromStride);
    if (!from || w <= 0 || h <= 0 || bits < 1 || bits > 16) {
      // The partly built image is released on each failure, so a failed conversion leaves nothing
      // allocated.
      heif_image_release(image);
      return Failure("the decoded picture has no usable plane");
    }
    error = heif_image_add_plane(image, channels[c], w, h, bits);
    if (error.code != heif_error_Ok) {
      heif_image_release(image);
      return error;
    }
    int toStride = 0;
    uint8_t* to = heif_image_get_plane(image, channels[c], &toStride);
    // Samples over 8 bits take two bytes, and the two strides may differ, so rows are copied one
    // at a time using only the pixel bytes.
    const size_t rowBytes = static_cast<size_t>(w) * (bits > 8 ? 2 : 1);
    for (int y = 0; y < h; ++y)
      std::memcpy(to + static_cast<size_t>(y) * static_cast<size_t>(toStride),
                  from + static_cast<size_t>(y) * static_cast<size_t>(fromStride), rowBytes);
  }
  SetNclx(image, picture);
  *out = image;
  return Ok();
}

heif_error DecodeImage(void* raw, heif_image** out) {
  auto* decoder = static_cast<Decoder*>(raw);
  // Reports the truncation that PushData recorded, before any decoding is tried.
  if (decoder->damaged) return Failure("the coded data is cut short");
  // Flushing marks the end of the input, so libde265 decodes the last NAL units instead of waiting
  // for more.
  if (de265_flush_data(decoder->context) != DE265_OK) return Failure("libde265 refused the coded data");
  int more = 1;
  while (more) {
    const de265_error error = de265_decode(decoder->context, &more);
    // Waiting for input is not an error here; more drops to 0 when libde265 has nothing left to
    // do.
    if (error != DE265_ERROR_WAITING_FOR_INPUT_DATA && !de265_isOK(error))
      return Failure(de265_get_error_text(error));
    // Stops as soon as a picture is queued, since one call decodes one image.
    if (de265_peek_next_picture(decoder->context)) break;
  }
  const de265_image* picture = de265_get_next_picture(decoder->context);
  if (!picture) return Failure("the coded data holds no picture");
  const heif_error result = Convert(picture, out);
  // The picture is released only after Convert has copied its planes out.
  de265_release_next_picture(decoder->context);
  return result;
}

void SetStrict(void*, int) {}

// API version 2, with Nothing serving as the plugin's init and deinit, SetStrict ignoring the
// strict flag, and a null last field.
const heif_decoder_plugin kPlugin = {2,           Name,     Nothing,     Nothing,   Supports, NewDecoder,
                                     FreeDecoder, PushData, DecodeImage, SetStrict, nullptr};

}  // namespace

void RegisterThreadedHevcDecoder() {
  // The function-local static runs this lambda once, even across threads; libde265 is initialised
  // before libheif can create a decoder.
  static const bool registered = [] {
    de265_init();
    return heif_register_decoder_plugin(&kPlugin).code == heif_error_Ok;
  }();
  (void)registered;
}

}  // namespace dorix
