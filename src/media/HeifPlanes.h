#pragma once

// A decoded HEIF picture's planes (luma and chroma, or red, green and blue, or grey;
// alpha beside them) turned row by row into interleaved RGB(A), so that no full-size
// RGB picture is ever held: libheif's own conversion would hold one, three or six bytes
// a pixel beside the planes. Toolkit- and libheif-free, so that every matrix, range and
// chroma layout can be tried on planes made by hand.

#include <array>
#include <cstdint>

#include "media/ColorProfile.h"

namespace dorix {

// How luma and chroma make red, green and blue (H.273's matrix coefficients).
struct ColorMatrix {
  enum Kind { YCbCr, Identity, YCgCo } kind = YCbCr;
  double kr = 0.299, kb = 0.114;  // BT.601, libheif's own choice when nothing is said
  bool fullRange = true;
};

// The matrix of H.273's matrix_coefficients code; the chromaticity-derived ones take
// Kr and Kb from the primaries (the default matrix where they give none).
ColorMatrix MatrixOfCoefficients(int coefficients, bool fullRange, const Chromaticities& primaries);

// How the planes lie: grey alone, red, green and blue, or luma with chroma at half
// the width and height (4:2:0), half the width (4:2:2) or full size (4:4:4).
enum class PlaneLayout { Grey, Rgb, Chroma420, Chroma422, Chroma444 };

struct Plane {
  const uint8_t* data = nullptr;
  int stride = 0;  // bytes a row
  int bits = 8;    // 1..16; more than 8 are two bytes a sample, little-endian
  int width = 0, height = 0;
};

// Sample is uint8_t or uint16_t (the output's full range either way).
template <typename Sample>
class PlaneRows {
 public:
  // planes: luma, Cb, Cr (or red, green, blue; or grey alone) and alpha. Throws
  // PictureError ("HEIF error: the picture could not be decoded") when a plane is
  // missing or does not cover the picture.
  PlaneRows(PlaneLayout layout, const std::array<Plane, 4>& planes, const ColorMatrix& matrix, bool alpha);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Row y as width pixels of RGB, or RGBA with the alpha plane.
  void Row(int y, Sample* out) const;

 private:
  int64_t At(int c, int x, int y) const;

  std::array<Plane, 4> planes_;
  PlaneLayout layout_;
  bool alpha_;
  int width_ = 0, height_ = 0;
  ColorMatrix::Kind kind_ = ColorMatrix::YCbCr;
  int32_t yOffset_ = 0, cOffset_ = 128;
  int64_t yMul_ = 0, cMul_ = 0, crR_ = 0, cbB_ = 0, cbG_ = 0, crG_ = 0, rgbMul_ = 0, aMul_ = 0;
};

}  // namespace dorix
