/*
 * Turns a decoded HEIF picture's planes into interleaved RGB or RGBA one row at a time.
 * MatrixOfCoefficients maps an H.273 matrix code, the range flag and the primaries to a
 * ColorMatrix. The PlaneRows constructor checks that every plane in use exists and covers the
 * picture, then folds the matrix, range and bit depth into fixed-point multipliers with 16
 * fraction bits. Row then reads samples through At, which clamps coordinates to each plane's edge,
 * and applies those multipliers with rounding and clamping to the output's full range.
 */
#include "media/HeifPlanes.h"

#include <algorithm>
#include <cmath>

#include "media/Decoders.h"

namespace dorix {

namespace {

// H.273's matrix_coefficients codes.
enum Coefficients {
  kIdentity = 0,
  kBt709 = 1,
  kFcc = 4,
  kSmpte240 = 7,
  kYCgCo = 8,
  kBt2020NonConstant = 9,
  kBt2020Constant = 10,
  kDerivedNonConstant = 12,
  kDerivedConstant = 13,
};

// Kr and Kb from the primaries, for the chromaticity-derived matrices.
void DeriveFromPrimaries(const Chromaticities& c, ColorMatrix& m) {
  const double xr = c.redX, yr = c.redY, xg = c.greenX, yg = c.greenY, xb = c.blueX, yb = c.blueY,
               xw = c.whiteX, yw = c.whiteY;
  const double zr = 1 - xr - yr, zg = 1 - xg - yg, zb = 1 - xb - yb, zw = 1 - xw - yw;
  // d is the shared denominator of both weights; collinear primaries or a zero white y make it
  // near zero, and m then keeps its BT.601 default.
  const double d = yw * (xr * (yg * zb - yb * zg) + xg * (yb * zr - yr * zb) + xb * (yr * zg - yg * zr));
  if (std::fabs(d) < 1e-9) return;
  const double kr = yr * (xw * (yg * zb - yb * zg) + yw * (xb * zg - xg * zb) + zw * (xg * yb - xb * yg)) / d;
  const double kb = yb * (xw * (yr * zg - yg * zr) + yw * (xg * zr - xr * zg) + zw * (xr * yg - xg * yr)) / d;
  // Weights outside the open unit range or summing to 1 or more would make kg zero or negative, so
  // they are refused and the default is kept.
  if (kr > 0 && kb > 0 && kr + kb < 1) m.kr = kr, m.kb = kb;
}

[[noreturn]] void Undecodable() {
  throw PictureError("HEIF error: the picture could not be decoded");
}

}  // namespace

ColorMatrix MatrixOfCoefficients(int coefficients, bool fullRange, const Chromaticities& primaries) {
  ColorMatrix m;
  m.fullRange = fullRange;
  switch (coefficients) {
    case kIdentity:
      m.kind = ColorMatrix::Identity;
      break;
    case kYCgCo:
      m.kind = ColorMatrix::YCgCo;
      break;
    case kBt709:
      m.kr = 0.2126, m.kb = 0.0722;
      break;
    case kFcc:
      m.kr = 0.30, m.kb = 0.11;
      break;
    case kSmpte240:
      m.kr = 0.212, m.kb = 0.087;
      break;
    case kBt2020NonConstant:
    case kBt2020Constant:
      m.kr = 0.2627, m.kb = 0.0593;
      break;
    case kDerivedNonConstant:
    case kDerivedConstant:
      DeriveFromPrimaries(primaries, m);
      break;
    default:  // BT.601 and what is not said
      break;
  }
  return m;
}

template <typename Sample>
PlaneRows<Sample>::PlaneRows(PlaneLayout layout, const std::array<Plane, 4>& planes,
                             const ColorMatrix& matrix, bool alpha)
    : planes_(planes), layout_(layout), alpha_(alpha) {
  const int count = layout == PlaneLayout::Grey ? 1 : 3;
  for (int c = 0; c < 4; ++c) {
    // Chroma planes beyond a grey layout's single plane, and alpha when it is not wanted, are
    // never read, so they are not checked.
    if ((c >= count && c < 3) || (c == 3 && !alpha)) continue;
    const Plane& p = planes_[c];
    // The stride must hold a whole row at one byte a sample up to 8 bits, or two above 8; At
    // relies on this to stay inside the row.
    if (!p.data || p.bits < 1 || p.bits > 16 || p.width <= 0 || p.height <= 0 || p.stride <= 0 ||
        p.stride < p.width * (p.bits > 8 ? 2 : 1))
      Undecodable();
  }
  width_ = planes_[0].width;
  height_ = planes_[0].height;
  const bool halfWidth = layout == PlaneLayout::Chroma420 || layout == PlaneLayout::Chroma422;
  const bool halfHeight = layout == PlaneLayout::Chroma420;
  for (int c = 1; c < count; ++c) {
    const Plane& p = planes_[c];
    // Subsampled chroma rounds up, so a 5-pixel-wide 4:2:0 picture needs chroma at least 3 wide;
    // Row reads chroma at x/2 and y/2.
    if (p.width < (halfWidth ? (width_ + 1) / 2 : width_) ||
        p.height < (halfHeight ? (height_ + 1) / 2 : height_))
      Undecodable();
  }
  if (alpha_ && (planes_[3].width < width_ || planes_[3].height < height_)) Undecodable();

  // Fixed point, 16 fraction bits, from luma and chroma as stored to the output's
  // full range.
  const int bits = planes_[0].bits;
  constexpr int64_t kMax = sizeof(Sample) == 1 ? 255 : 65535;
  const double max = (1 << bits) - 1, out = double(kMax);
  // unit is one 8-bit step at this depth: 1 for 8 bits and 4 for 10 bits, so limited range for 10
  // bits offsets luma by 64 and scales by 876.
  const double unit = bits >= 8 ? double(1 << (bits - 8)) : 1.0 / double(1 << (8 - bits));
  const double yScale = matrix.fullRange ? out / max : out / (219 * unit);
  const double cScale = matrix.fullRange ? out / max : out / (224 * unit);
  yOffset_ = matrix.fullRange ? 0 : int32_t(std::lround(16 * unit));
  // The chroma midpoint: 128 for 8 bits, 512 for 10 bits.
  cOffset_ = int32_t(1 << (bits - 1));
  kind_ = matrix.kind;
  const auto fixed = [](double v) { return int64_t(std::llround(v * 65536)); };
  yMul_ = fixed(yScale);
  cMul_ = fixed(cScale);
  const double kg = 1 - matrix.kr - matrix.kb;
  // R = Y + 2(1 - Kr)Cr and B = Y + 2(1 - Kb)Cb; green subtracts the shares of both that Kr, Kb
  // and kg give it.
  crR_ = fixed(2 * (1 - matrix.kr) * cScale);
  cbB_ = fixed(2 * (1 - matrix.kb) * cScale);
  cbG_ = fixed(2 * matrix.kb * (1 - matrix.kb) / kg * cScale);
  crG_ = fixed(2 * matrix.kr * (1 - matrix.kr) / kg * cScale);
  rgbMul_ = fixed(out / max);
  aMul_ = alpha_ ? fixed(out / ((1 << planes_[3].bits) - 1)) : 0;
}

template <typename Sample>
int64_t PlaneRows<Sample>::At(int c, int x, int y) const {
  const Plane& p = planes_[c];
  const uint8_t* row =
      p.data + static_cast<size_t>(p.stride) * static_cast<size_t>(std::min(y, p.height - 1));
  // Clamping to the last column and row lets an odd-sized picture's rounded-down chroma index stay
  // in the plane.
  x = std::min(x, p.width - 1);
  return p.bits > 8 ? int64_t(row[2 * x] | row[2 * x + 1] << 8) : int64_t(row[x]);
}

template <typename Sample>
void PlaneRows<Sample>::Row(int y, Sample* out) const {
  constexpr int64_t kMax = sizeof(Sample) == 1 ? 255 : 65535;
  const auto clamp = [](int64_t v) { return static_cast<Sample>(v < 0 ? 0 : v > kMax ? kMax : v); };
  const int channels = alpha_ ? 4 : 3;
  const int cy = layout_ == PlaneLayout::Chroma420 ? y / 2 : y;
  const int shiftX = layout_ == PlaneLayout::Chroma420 || layout_ == PlaneLayout::Chroma422 ? 1 : 0;
  for (int x = 0; x < width_; ++x, out += channels) {
    const int64_t v0 = At(0, x, y);
    int64_t r, g, b;
    if (layout_ == PlaneLayout::Grey) {
      // Adding 32768 before the shift rounds to nearest; for 8-bit limited range, luma 235 gives
      // (235 - 16) * 255/219 = 255.
      r = g = b = ((v0 - yOffset_) * yMul_ + 32768) >> 16;
    } else if (layout_ == PlaneLayout::Rgb) {
      r = (v0 * rgbMul_ + 32768) >> 16, g = (At(1, x, y) * rgbMul_ + 32768) >> 16,
      b = (At(2, x, y) * rgbMul_ + 32768) >> 16;
    } else {
      const int64_t luma = (v0 - yOffset_) * yMul_;
      const int64_t cb = At(1, x >> shiftX, cy) - cOffset_, cr = At(2, x >> shiftX, cy) - cOffset_;
      switch (kind_) {
        case ColorMatrix::Identity:  // stored as G, B, R, each in the luma's range
          g = (luma + 32768) >> 16;
          // Adding cOffset_ back undoes the chroma centring, since these planes hold B and R in
          // the luma's range.
          b = ((cb + cOffset_ - yOffset_) * yMul_ + 32768) >> 16;
          r = ((cr + cOffset_ - yOffset_) * yMul_ + 32768) >> 16;
          break;
        case ColorMatrix::YCgCo: {  // Cb holds Cg, Cr holds Co
          const int64_t cg = cb * cMul_, co = cr * cMul_, t = luma - cg;
          g = (luma + cg + 32768) >> 16, b = (t - co + 32768) >> 16, r = (t + co + 32768) >> 16;
          break;
        }
        default:
          r = (luma + cr * crR_ + 32768) >> 16;
          g = (luma - cb * cbG_ - cr * crG_ + 32768) >> 16;
          b = (luma + cb * cbB_ + 32768) >> 16;
          break;
      }
    }
    out[0] = clamp(r), out[1] = clamp(g), out[2] = clamp(b);
    if (alpha_) out[3] = clamp((At(3, x, y) * aMul_ + 32768) >> 16);
  }
}

// Both sample types are built here so that the header's declarations link without the definitions.
template class PlaneRows<uint8_t>;
template class PlaneRows<uint16_t>;

}  // namespace dorix
