#pragma once

// A decoded picture's colours into sRGB, through Little CMS 2. A picture that carries
// an ICC profile (JPEG APP2, PNG iCCP, WebP ICCP, HEIF colr) or HEIF's coded primaries
// and transfer (nclx) is converted once, after it has been fitted, so that the cost
// follows the screen and not the camera; a picture without either is taken as sRGB.
// A profile that is damaged, or of another colour space than the pixels (a CMYK
// profile on a JPEG already turned into RGB), converts nothing: the picture shows as
// if it were sRGB rather than not at all.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/Bitmap.h"
#include "media/DeepBitmap.h"

namespace dorix {

// The CIE xy chromaticities of a colour space's red, green and blue primaries and its
// white point.
struct Chromaticities {
  double redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY;
};

// Tone curves of coded colour descriptions. Video's transfers of SDR pictures (BT.709,
// BT.601, BT.2020) are drawn with the sRGB curve, as photo viewers draw them; HDR
// curves (PQ, HLG) have no tone mapping here and fall back to it too.
enum class TransferCurve { Srgb, Gamma22, Gamma28, Linear };

class SrgbConversion {
 public:
  // None: the picture is sRGB already.
  SrgbConversion();
  ~SrgbConversion();
  SrgbConversion(SrgbConversion&&) noexcept;
  SrgbConversion& operator=(SrgbConversion&&) noexcept;

  // From an embedded ICC profile (RGB, or grey for a grey picture decoded as RGB).
  static SrgbConversion FromIcc(const uint8_t* profile, size_t size);
  // From coded primaries and transfer; none when they are sRGB's own.
  static SrgbConversion FromPrimaries(const Chromaticities& primaries, TransferCurve transfer);

  bool IsNone() const { return !state_; }

  // The background colour (0x00BBGGRR, sRGB) as the picture's own colour space holds
  // it, blue first, in 16 bits: a decoder lays transparent parts on it before the
  // picture is shrunk and converted, so that they come out as the colour.
  std::array<uint16_t, 3> BackgroundInSource(uint32_t colorBGR) const;

  // The fitted picture into sRGB, in place.
  void Apply(Bitmap& picture) const;
  // A deep picture into sRGB, reduced to 8 bits a sample after the conversion (a
  // plain reduction when there is nothing to convert).
  Bitmap Apply(const DeepBitmap& picture) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dorix
