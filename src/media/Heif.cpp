// HEIF and AVIF through libheif: the primary image, decoded by libheif with its
// transformations (rotation, mirror, crop) into interleaved RGB, then shrunk row by row
// into the fitted size and converted to sRGB. libheif decodes the coded picture whole,
// so the declared size is checked before it starts.

#include <libheif/heif.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "media/BitmapShrink.h"
#include "media/ColorProfile.h"
#include "media/Decoders.h"
#include "media/Flatten.h"
#include "media/HeifCheck.h"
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

// How luma and chroma make red, green and blue (H.273's matrix coefficients).
struct Matrix {
  enum Kind { YCbCr, Identity, YCgCo } kind = YCbCr;
  double kr = 0.299, kb = 0.114;  // BT.601, libheif's own choice when nothing is said
  bool fullRange = true;
};

// Kr and Kb from the primaries, for the chromaticity-derived matrices.
void DeriveFromPrimaries(const heif_color_profile_nclx& n, Matrix& m) {
  const double xr = n.color_primary_red_x, yr = n.color_primary_red_y, xg = n.color_primary_green_x,
               yg = n.color_primary_green_y, xb = n.color_primary_blue_x, yb = n.color_primary_blue_y,
               xw = n.color_primary_white_x, yw = n.color_primary_white_y;
  const double zr = 1 - xr - yr, zg = 1 - xg - yg, zb = 1 - xb - yb, zw = 1 - xw - yw;
  const double d = yw * (xr * (yg * zb - yb * zg) + xg * (yb * zr - yr * zb) + xb * (yr * zg - yg * zr));
  if (std::fabs(d) < 1e-9) return;
  const double kr = yr * (xw * (yg * zb - yb * zg) + yw * (xb * zg - xg * zb) + zw * (xg * yb - xb * yg)) / d;
  const double kb = yb * (xw * (yr * zg - yg * zr) + yw * (xg * zr - xr * zg) + zw * (xr * yg - xg * yr)) / d;
  if (kr > 0 && kb > 0 && kr + kb < 1) m.kr = kr, m.kb = kb;
}

Matrix MatrixOf(const heif_color_profile_nclx* n) {
  Matrix m;
  if (!n) return m;
  m.fullRange = n->full_range_flag != 0;
  switch (n->matrix_coefficients) {
    case heif_matrix_coefficients_RGB_GBR:
      m.kind = Matrix::Identity;
      break;
    case heif_matrix_coefficients_YCgCo:
      m.kind = Matrix::YCgCo;
      break;
    case heif_matrix_coefficients_ITU_R_BT_709_5:
      m.kr = 0.2126, m.kb = 0.0722;
      break;
    case heif_matrix_coefficients_US_FCC_T47:
      m.kr = 0.30, m.kb = 0.11;
      break;
    case heif_matrix_coefficients_SMPTE_240M:
      m.kr = 0.212, m.kb = 0.087;
      break;
    case heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance:
    case heif_matrix_coefficients_ITU_R_BT_2020_2_constant_luminance:
      m.kr = 0.2627, m.kb = 0.0593;
      break;
    case heif_matrix_coefficients_chromaticity_derived_non_constant_luminance:
    case heif_matrix_coefficients_chromaticity_derived_constant_luminance:
      DeriveFromPrimaries(*n, m);
      break;
    default:  // BT.601 and what is not said
      break;
  }
  return m;
}

// The decoded image's planes (luma and chroma, or red, green and blue, or grey; alpha
// beside them) turned row by row into interleaved RGB(A) of Sample, so that no
// full-size RGB picture is ever held: libheif's own conversion would hold one, three
// or six bytes a pixel beside the planes.
template <typename Sample>
class PlaneRows {
 public:
  PlaneRows(const heif_image* image, const Matrix& matrix, bool alpha) : alpha_(alpha) {
    const heif_colorspace space = heif_image_get_colorspace(image);
    chroma_ = heif_image_get_chroma_format(image);
    rgb_ = space == heif_colorspace_RGB;
    const heif_channel channels[4] = {rgb_ ? heif_channel_R : heif_channel_Y,
                                      rgb_ ? heif_channel_G : heif_channel_Cb,
                                      rgb_ ? heif_channel_B : heif_channel_Cr, heif_channel_Alpha};
    const int count = space == heif_colorspace_monochrome ? 1 : 3;
    for (int c = 0; c < 4; ++c) {
      if (c >= count && c < 3) continue;
      if (c == 3 && !alpha) continue;
      Plane& p = planes_[c];
      p.data = heif_image_get_plane_readonly(image, channels[c], &p.stride);
      p.bits = heif_image_get_bits_per_pixel_range(image, channels[c]);
      p.width = heif_image_get_width(image, channels[c]);
      p.height = heif_image_get_height(image, channels[c]);
      if (!p.data || p.bits < 1 || p.bits > 16 || p.width <= 0 || p.height <= 0)
        Fail("the picture could not be decoded");
    }
    grey_ = count == 1;
    width_ = planes_[0].width;
    height_ = planes_[0].height;
    if (!grey_ && !rgb_)
      for (int c = 1; c < 3; ++c)
        if (planes_[c].width < (width_ + 1) / 2 ||
            planes_[c].height < (chroma_ == heif_chroma_420 ? (height_ + 1) / 2 : height_))
          Fail("the picture could not be decoded");
    if (alpha_ && (planes_[3].width < width_ || planes_[3].height < height_))
      Fail("the picture could not be decoded");

    // Fixed point, 16 fraction bits, from luma and chroma as stored to the output's
    // full range.
    const int bits = planes_[0].bits;
    const double max = (1 << bits) - 1, out = double(kMax);
    const double unit = double(1 << (bits - 8));
    const double yScale = matrix.fullRange ? out / max : out / (219 * unit);
    const double cScale = matrix.fullRange ? out / max : out / (224 * unit);
    yOffset_ = matrix.fullRange ? 0 : int32_t(16 * unit);
    cOffset_ = int32_t(1 << (bits - 1));
    kind_ = matrix.kind;
    const auto fixed = [](double v) { return int64_t(std::llround(v * 65536)); };
    yMul_ = fixed(yScale);
    cMul_ = fixed(cScale);
    const double kg = 1 - matrix.kr - matrix.kb;
    crR_ = fixed(2 * (1 - matrix.kr) * cScale);
    cbB_ = fixed(2 * (1 - matrix.kb) * cScale);
    cbG_ = fixed(2 * matrix.kb * (1 - matrix.kb) / kg * cScale);
    crG_ = fixed(2 * matrix.kr * (1 - matrix.kr) / kg * cScale);
    rgbMul_ = fixed(out / max);
    aMul_ = alpha_ ? fixed(out / ((1 << planes_[3].bits) - 1)) : 0;
  }

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Row y as width pixels of RGB, or RGBA with the alpha plane.
  void Row(int y, Sample* out) const {
    const int channels = alpha_ ? 4 : 3;
    const int cy = !grey_ && !rgb_ && chroma_ == heif_chroma_420 ? y / 2 : y;
    const int shiftX = !grey_ && !rgb_ && (chroma_ == heif_chroma_420 || chroma_ == heif_chroma_422) ? 1 : 0;
    for (int x = 0; x < width_; ++x, out += channels) {
      const int64_t v0 = At(0, x, y);
      int64_t r, g, b;
      if (grey_) {
        r = g = b = ((v0 - yOffset_) * yMul_) >> 16;
      } else if (rgb_) {
        r = (v0 * rgbMul_) >> 16, g = (At(1, x, y) * rgbMul_) >> 16, b = (At(2, x, y) * rgbMul_) >> 16;
      } else {
        const int64_t luma = (v0 - yOffset_) * yMul_;
        const int64_t cb = At(1, x >> shiftX, cy) - cOffset_, cr = At(2, x >> shiftX, cy) - cOffset_;
        switch (kind_) {
          case Matrix::Identity:  // stored as G, B, R
            g = luma >> 16, b = ((cb + cOffset_) * yMul_) >> 16, r = ((cr + cOffset_) * yMul_) >> 16;
            break;
          case Matrix::YCgCo: {  // Cb holds Cg, Cr holds Co
            const int64_t cg = cb * cMul_, co = cr * cMul_, t = luma - cg;
            g = (luma + cg) >> 16, b = (t - co) >> 16, r = (t + co) >> 16;
            break;
          }
          default:
            r = (luma + cr * crR_ + 32768) >> 16;
            g = (luma - cb * cbG_ - cr * crG_ + 32768) >> 16;
            b = (luma + cb * cbB_ + 32768) >> 16;
            break;
        }
      }
      out[0] = Clamp(r), out[1] = Clamp(g), out[2] = Clamp(b);
      if (alpha_) out[3] = Clamp((At(3, x, y) * aMul_ + 32768) >> 16);
    }
  }

 private:
  static constexpr int64_t kMax = sizeof(Sample) == 1 ? 255 : 65535;
  struct Plane {
    const uint8_t* data = nullptr;
    int stride = 0, bits = 8, width = 0, height = 0;
  };

  int64_t At(int c, int x, int y) const {
    const Plane& p = planes_[c];
    const uint8_t* row =
        p.data + static_cast<size_t>(p.stride) * static_cast<size_t>(std::min(y, p.height - 1));
    x = std::min(x, p.width - 1);
    return p.bits > 8 ? int64_t(row[2 * x] | row[2 * x + 1] << 8) : int64_t(row[x]);
  }
  static Sample Clamp(int64_t v) { return static_cast<Sample>(v < 0 ? 0 : v > kMax ? kMax : v); }

  Plane planes_[4];
  heif_chroma chroma_ = heif_chroma_420;
  bool rgb_ = false, grey_ = false, alpha_ = false;
  int width_ = 0, height_ = 0;
  Matrix::Kind kind_ = Matrix::YCbCr;
  int32_t yOffset_ = 0, cOffset_ = 128;
  int64_t yMul_ = 0, cMul_ = 0, crR_ = 0, cbB_ = 0, cbG_ = 0, crG_ = 0, rgbMul_ = 0, aMul_ = 0;
};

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
  Check(heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr));
  heif_image_handle* rawHandle = nullptr;
  Check(heif_context_get_primary_image_handle(context.get(), &rawHandle));
  const std::unique_ptr<const heif_image_handle, ReleaseHandle> handle(rawHandle);

  // Both the coded size and the shown one (after rotation and crop) before decoding.
  CheckPictureSize(heif_image_handle_get_ispe_width(handle.get()),
                   heif_image_handle_get_ispe_height(handle.get()));
  CheckPictureSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
  // And what the coded streams under it declare, which libheif does not check.
  if (const std::string reason = CheckHeifCodedSizes(data, size); !reason.empty()) Fail(reason);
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
  const Matrix matrix = MatrixOf(NclxOf(handle.get(), image.get()).get());

  const bool hasAlpha = alpha && heif_image_has_channel(image.get(), heif_channel_Alpha);
  const heif_channel first =
      heif_image_get_colorspace(image.get()) == heif_colorspace_RGB ? heif_channel_R : heif_channel_Y;
  const bool deep = heif_image_get_bits_per_pixel_range(image.get(), first) > 8 ||
                    (hasAlpha && heif_image_get_bits_per_pixel_range(image.get(), heif_channel_Alpha) > 8);
  if (!deep) {
    const PlaneRows<uint8_t> rows(image.get(), matrix, hasAlpha);
    Bitmap picture = Shrink(rows, hasAlpha, premultiplied, FitInBox(rows.Width(), rows.Height(), box), under);
    conversion.Apply(picture);
    return picture;
  }
  const PlaneRows<uint16_t> rows(image.get(), matrix, hasAlpha);
  return conversion.Apply(
      Shrink(rows, hasAlpha, premultiplied, FitInBox(rows.Width(), rows.Height(), box), under));
}

}  // namespace dorix
