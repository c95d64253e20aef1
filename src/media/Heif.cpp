// HEIF and AVIF through libheif: the primary image, decoded by libheif with its
// transformations (rotation, mirror, crop) into interleaved RGB, then shrunk row by row
// into the fitted size and converted to sRGB. libheif decodes the coded picture whole,
// so the declared size is checked before it starts.

#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "media/BitmapShrink.h"
#include "media/ColorProfile.h"
#include "media/Decoders.h"
#include "media/Flatten.h"
#include "media/HeifCheck.h"
#include "media/HeifPlanes.h"
#include "media/HevcThreads.h"

namespace dorix {

namespace {

// Longest side libheif will take from a header; the area is our own limit's.
constexpr int kMaxSide = 1 << 16;
// Room for coded pictures padded to whole blocks (HEVC coding tree units, AV1
// superblocks) beyond the image they make.
constexpr int kCodedPadding = 256;

struct FreeContext {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct ReleaseHandle {
  void operator()(const heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ReleaseImage {
  void operator()(const heif_image* i) const { heif_image_release(i); }
};
struct FreeOptions {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
struct FreeNclx {
  void operator()(heif_color_profile_nclx* n) const { heif_nclx_color_profile_free(n); }
};

[[noreturn]] void Fail(const std::string& reason) {
  throw PictureError("HEIF error: " + reason);
}

void Check(const heif_error& error) {
  if (error.code == heif_error_Ok) return;
  std::string reason = error.message ? error.message : "";
  while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back()))) reason.pop_back();
  Fail(reason.empty() ? "the file cannot be read" : reason);
}

void InitOnce() {
  static const bool done = [] {
    heif_init(nullptr);
    RegisterThreadedHevcDecoder();
    return true;
  }();
  (void)done;
}

TransferCurve CurveOf(heif_transfer_characteristics transfer) {
  switch (transfer) {
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
      return TransferCurve::Gamma22;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
      return TransferCurve::Gamma28;
    case heif_transfer_characteristic_linear:
      return TransferCurve::Linear;
    default:
      return TransferCurve::Srgb;
  }
}

SrgbConversion FromNclx(const heif_color_profile_nclx* nclx) {
  const Chromaticities c{nclx->color_primary_red_x,   nclx->color_primary_red_y,  nclx->color_primary_green_x,
                         nclx->color_primary_green_y, nclx->color_primary_blue_x, nclx->color_primary_blue_y,
                         nclx->color_primary_white_x, nclx->color_primary_white_y};
  if (!(c.redY > 0 && c.greenY > 0 && c.blueY > 0 && c.whiteY > 0)) return {};
  return SrgbConversion::FromPrimaries(c, CurveOf(nclx->transfer_characteristics));
}

using Nclx = std::unique_ptr<heif_color_profile_nclx, FreeNclx>;

// The coded colour description: of the decoded image (libheif puts the colr box's on
// it, and a codec may put its stream's), else of the item's colr box; null when
// neither has one. libheif may hand out a profile together with an error (primaries
// it does not know): it is freed all the same, and not used.
Nclx NclxOf(const heif_image_handle* handle, const heif_image* image) {
  heif_color_profile_nclx* raw = nullptr;
  heif_error error = heif_image_get_nclx_color_profile(image, &raw);
  Nclx nclx(raw);
  if (error.code == heif_error_Ok && nclx) return nclx;
  raw = nullptr;
  error = heif_image_handle_get_nclx_color_profile(handle, &raw);
  nclx.reset(raw);
  if (error.code == heif_error_Ok && nclx) return nclx;
  return nullptr;
}

// The image's colour: the ICC profile of its colr box, else the primaries and transfer
// of its nclx. (Primaries only in an HEVC stream's own header are not reported by
// libheif 1.15; libheif itself writes them there alone unless told otherwise, and such
// a picture shows as sRGB.)
SrgbConversion ConversionOf(const heif_image_handle* handle, const heif_image* image) {
  if (const size_t size = heif_image_handle_get_raw_color_profile_size(handle); size > 0) {
    std::vector<uint8_t> icc(size);
    if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
      return SrgbConversion::FromIcc(icc.data(), icc.size());
  }
  const Nclx nclx = NclxOf(handle, image);
  return nclx ? FromNclx(nclx.get()) : SrgbConversion();
}

// The shrinker averages each of the three samples alike, so rows go in red first, and
// only the fitted picture is turned to blue first.
template <typename Picture>
void SwapRedAndBlue(Picture& picture) {
  for (int y = 0; y < picture.Height(); ++y) {
    auto* p = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x, p += 3) std::swap(p[0], p[2]);
  }
}

// The matrix the image's colour description gives; BT.601 in full range without one.
ColorMatrix MatrixOf(const heif_color_profile_nclx* n) {
  if (!n) return {};
  const Chromaticities c{n->color_primary_red_x,   n->color_primary_red_y,  n->color_primary_green_x,
                         n->color_primary_green_y, n->color_primary_blue_x, n->color_primary_blue_y,
                         n->color_primary_white_x, n->color_primary_white_y};
  return MatrixOfCoefficients(n->matrix_coefficients, n->full_range_flag != 0, c);
}

// The decoded image's planes as they lie; throws when the codec gave none.
template <typename Sample>
PlaneRows<Sample> RowsOf(const heif_image* image, const ColorMatrix& matrix, bool alpha) {
  const heif_colorspace space = heif_image_get_colorspace(image);
  const heif_chroma chroma = heif_image_get_chroma_format(image);
  const bool rgb = space == heif_colorspace_RGB;
  const PlaneLayout layout = space == heif_colorspace_monochrome ? PlaneLayout::Grey
                             : rgb                               ? PlaneLayout::Rgb
                             : chroma == heif_chroma_420         ? PlaneLayout::Chroma420
                             : chroma == heif_chroma_422         ? PlaneLayout::Chroma422
                                                                 : PlaneLayout::Chroma444;
  const heif_channel channels[4] = {rgb ? heif_channel_R : heif_channel_Y,
                                    rgb ? heif_channel_G : heif_channel_Cb,
                                    rgb ? heif_channel_B : heif_channel_Cr, heif_channel_Alpha};
  std::array<Plane, 4> planes;
  for (int c = 0; c < 4; ++c) {
    if ((layout == PlaneLayout::Grey && c > 0 && c < 3) || (c == 3 && !alpha)) continue;
    Plane& p = planes[c];
    p.data = heif_image_get_plane_readonly(image, channels[c], &p.stride);
    p.bits = heif_image_get_bits_per_pixel_range(image, channels[c]);
    p.width = heif_image_get_width(image, channels[c]);
    p.height = heif_image_get_height(image, channels[c]);
  }
  return PlaneRows<Sample>(layout, planes, matrix, alpha);
}

// The decoded planes row by row into the shrinker, laid onto the background where they
// have alpha.
template <typename Sample>
typename BasicAreaShrinker<Sample>::Output Shrink(const PlaneRows<Sample>& rows, bool alpha,
                                                  bool premultiplied, PixelSize need,
                                                  const std::array<uint16_t, 3>& under) {
  const int width = rows.Width(), height = rows.Height();
  BasicAreaShrinker<Sample> shrinker(width, height, need.width, need.height);
  std::vector<Sample> row(static_cast<size_t>(width) * (alpha ? 4 : 3)),
      rgb(alpha ? static_cast<size_t>(width) * 3 : 0);
  const std::array<uint16_t, 3> underRgb{under[2], under[1], under[0]};
  for (int y = 0; y < height; ++y) {
    rows.Row(y, row.data());
    if (alpha) FlattenRow(row.data(), width, underRgb, premultiplied, rgb.data());
    shrinker.AddRow(y, alpha ? rgb.data() : row.data());
  }
  auto fitted = shrinker.Finish();
  SwapRedAndBlue(fitted);
  return fitted;
}

}  // namespace

Bitmap DecodeHeif(const uint8_t* data, size_t size, FitBox box, uint32_t background) {
  const int probe = static_cast<int>(std::min<size_t>(size, INT_MAX));
  if (size < 12 || heif_check_filetype(data, probe) == heif_filetype_no) Fail("not a HEIF file");
  InitOnce();
  const std::unique_ptr<heif_context, FreeContext> context(heif_context_alloc());
  if (!context) Fail("out of memory");
  heif_context_set_maximum_image_size_limit(context.get(), kMaxSide);
  // What the coded streams declare, which libheif does not check, and what the items
  // claim of the file, which libheif reads as it opens it.
  if (const std::string reason = CheckHeifCodedSizes(data, size); !reason.empty()) Fail(reason);
  Check(heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr));
  heif_image_handle* rawHandle = nullptr;
  Check(heif_context_get_primary_image_handle(context.get(), &rawHandle));
  const std::unique_ptr<const heif_image_handle, ReleaseHandle> handle(rawHandle);

  // Both the coded size and the shown one (after rotation and crop) before decoding.
  CheckPictureSize(heif_image_handle_get_ispe_width(handle.get()),
                   heif_image_handle_get_ispe_height(handle.get()));
  CheckPictureSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
  // libheif refuses to allocate a plane with a side longer than its limit: none it
  // needs for this image is longer than the image's (coded) sides, so a size libheif
  // works out wrongly from a damaged file is refused rather than allocated.
  const int side = std::max(
      {heif_image_handle_get_ispe_width(handle.get()), heif_image_handle_get_ispe_height(handle.get()),
       heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get())});
  heif_context_set_maximum_image_size_limit(context.get(), std::min(side + kCodedPadding, kMaxSide));
  const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  const bool premultiplied = alpha && heif_image_handle_is_premultiplied_alpha(handle.get()) != 0;
  const std::unique_ptr<heif_decoding_options, FreeOptions> options(heif_decoding_options_alloc());
  if (!options) Fail("out of memory");
  options->ignore_transformations = 0;
  options->convert_hdr_to_8bit = 0;
  // In the planes the codec gives; they are turned into RGB row by row below.
  heif_image* rawImage = nullptr;
  Check(heif_decode_image(handle.get(), &rawImage, heif_colorspace_undefined, heif_chroma_undefined,
                          options.get()));
  const std::unique_ptr<const heif_image, ReleaseImage> image(rawImage);
  const SrgbConversion conversion = ConversionOf(handle.get(), image.get());
  const std::array<uint16_t, 3> under = conversion.BackgroundInSource(background);
  const ColorMatrix matrix = MatrixOf(NclxOf(handle.get(), image.get()).get());

  const bool hasAlpha = alpha && heif_image_has_channel(image.get(), heif_channel_Alpha);
  const heif_channel first =
      heif_image_get_colorspace(image.get()) == heif_colorspace_RGB ? heif_channel_R : heif_channel_Y;
  const bool deep = heif_image_get_bits_per_pixel_range(image.get(), first) > 8 ||
                    (hasAlpha && heif_image_get_bits_per_pixel_range(image.get(), heif_channel_Alpha) > 8);
  if (!deep) {
    const PlaneRows<uint8_t> rows = RowsOf<uint8_t>(image.get(), matrix, hasAlpha);
    Bitmap picture = Shrink(rows, hasAlpha, premultiplied, FitInBox(rows.Width(), rows.Height(), box), under);
    conversion.Apply(picture);
    return picture;
  }
  const PlaneRows<uint16_t> rows = RowsOf<uint16_t>(image.get(), matrix, hasAlpha);
  return conversion.Apply(
      Shrink(rows, hasAlpha, premultiplied, FitInBox(rows.Width(), rows.Height(), box), under));
}

}  // namespace dorix
