/*
 * Builds Little CMS conversions into sRGB from a picture's colour description, given either as an
 * embedded ICC profile or as primaries plus a transfer curve. It then applies them to 8-bit
 * Bitmaps and 16-bit DeepBitmaps. An SrgbConversion without state means no conversion: the
 * factories leave it so on unusable input or when the description already is sRGB. In that case
 * Apply leaves an 8-bit picture alone and only narrows a 16-bit one. State holds the source
 * profile; the transforms into the shared sRGB profile are made on first use, once per depth,
 * behind once_flags, so const Apply calls from several threads build each at most once.
 */
#include "media/ColorProfile.h"

#include <lcms2.h>

#include <cmath>
#include <mutex>

namespace dorix {

namespace {

// Deleters that let unique_ptr release the Little CMS handles on every return path.
struct CloseProfile {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct DeleteTransform {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
struct FreeCurve {
  void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using Profile = std::unique_ptr<void, CloseProfile>;
using Transform = std::unique_ptr<void, DeleteTransform>;
using Curve = std::unique_ptr<cmsToneCurve, FreeCurve>;

// Little CMS's profiles may be shared between threads for reading; the show's
// read-ahead decodes beside the main thread.
cmsHPROFILE Srgb() {
  // A function-local static, so it is initialised once even when several threads ask first, and is
  // kept until exit.
  static const Profile srgb(cmsCreate_sRGBProfile());
  return srgb.get();
}

Curve SrgbCurve() {
  // IEC 61966-2-1: ((x + 0.055) / 1.055)^2.4 above 0.04045, x / 12.92 below.
  const cmsFloat64Number params[] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  return Curve(cmsBuildParametricToneCurve(nullptr, 4, params));
}

Curve CurveFor(TransferCurve transfer) {
  switch (transfer) {
    case TransferCurve::Gamma22:
      return Curve(cmsBuildGamma(nullptr, 2.2));
    case TransferCurve::Gamma28:
      return Curve(cmsBuildGamma(nullptr, 2.8));
    case TransferCurve::Linear:
      return Curve(cmsBuildGamma(nullptr, 1.0));
    case TransferCurve::Srgb:
      break;
  }
  // Srgb, and any value the switch does not name, gets the sRGB curve.
  return SrgbCurve();
}

Profile RgbProfile(const Chromaticities& c, cmsToneCurve* curve) {
  const cmsCIExyY white{c.whiteX, c.whiteY, 1.0};
  const cmsCIExyYTRIPLE primaries{{c.redX, c.redY, 1.0}, {c.greenX, c.greenY, 1.0}, {c.blueX, c.blueY, 1.0}};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  return Profile(cmsCreateRGBProfile(&white, &primaries, curves));
}

// A grey profile on a grey picture that was decoded as RGB: sRGB's primaries with the
// grey curve on all three channels keep R = G = B and give the grey's own lightness.
Profile GreyAsRgb(cmsHPROFILE grey) {
  auto* curve = static_cast<cmsToneCurve*>(cmsReadTag(grey, cmsSigGrayTRCTag));
  // A grey profile without a tone curve tag gives no conversion.
  if (!curve) return nullptr;
  // The same values IsSrgbPrimaries checks for: sRGB's primaries and D65 white.
  const Chromaticities srgb{0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};
  return RgbProfile(srgb, curve);
}

bool IsSrgbPrimaries(const Chromaticities& c) {
  // For example, a stored 0.6403 passes as 0.64, while 0.641 does not.
  const auto near = [](double a, double b) { return std::fabs(a - b) < 0.0005; };
  return near(c.redX, 0.64) && near(c.redY, 0.33) && near(c.greenX, 0.30) && near(c.greenY, 0.60) &&
         near(c.blueX, 0.15) && near(c.blueY, 0.06) && near(c.whiteX, 0.3127) && near(c.whiteY, 0.3290);
}

}  // namespace

struct SrgbConversion::State {
  Profile source;
  // Made on first use: most pictures need one of the two depths only.
  mutable std::once_flag once8, once16;
  mutable Transform to8, from16;
};

SrgbConversion::SrgbConversion() = default;
SrgbConversion::~SrgbConversion() = default;
SrgbConversion::SrgbConversion(SrgbConversion&&) noexcept = default;
SrgbConversion& SrgbConversion::operator=(SrgbConversion&&) noexcept = default;

SrgbConversion SrgbConversion::FromIcc(const uint8_t* data, size_t size) {
  SrgbConversion conversion;
  // 128 bytes is the ICC header size; sizes above UINT32_MAX cannot be passed as cmsUInt32Number.
  if (!data || size < 128 || size > UINT32_MAX) return conversion;
  Profile profile(cmsOpenProfileFromMem(data, static_cast<cmsUInt32Number>(size)));
  if (!profile) return conversion;
  // As a number: a damaged profile may hold a value the enumeration does not name.
  const auto space = static_cast<uint32_t>(cmsGetColorSpace(profile.get()));
  // The grey profile is passed in before the assignment releases it.
  if (space == cmsSigGrayData)
    profile = GreyAsRgb(profile.get());
  else if (space != cmsSigRgbData)
    return conversion;
  // This also covers a grey profile that GreyAsRgb could not turn into RGB.
  if (!profile) return conversion;
  conversion.state_ = std::make_unique<State>();
  conversion.state_->source = std::move(profile);
  return conversion;
}

SrgbConversion SrgbConversion::FromPrimaries(const Chromaticities& primaries, TransferCurve transfer) {
  SrgbConversion conversion;
  // Already sRGB: left without state, so Apply does nothing.
  if (IsSrgbPrimaries(primaries) && transfer == TransferCurve::Srgb) return conversion;
  const Curve curve = CurveFor(transfer);
  if (!curve) return conversion;
  Profile profile = RgbProfile(primaries, curve.get());
  if (!profile) return conversion;
  conversion.state_ = std::make_unique<State>();
  conversion.state_->source = std::move(profile);
  return conversion;
}

std::array<uint16_t, 3> SrgbConversion::BackgroundInSource(uint32_t color) const {
  // Times 257 spreads 8 bits over 16: 0xff becomes 65535, 0x80 becomes 32896.
  const uint16_t in[3] = {static_cast<uint16_t>((color >> 16 & 0xff) * 257),
                          static_cast<uint16_t>((color >> 8 & 0xff) * 257),
                          static_cast<uint16_t>((color & 0xff) * 257)};
  std::array<uint16_t, 3> out{in[0], in[1], in[2]};
  if (!state_) return out;
  // A profile that only reads (no way back from sRGB) keeps the colour as it is.
  const Transform back(cmsCreateTransform(Srgb(), TYPE_BGR_16, state_->source.get(), TYPE_BGR_16,
                                          INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
  if (back) cmsDoTransform(back.get(), in, out.data(), 1);
  return out;
}

void SrgbConversion::Apply(Bitmap& picture) const {
  if (!state_ || picture.IsEmpty()) return;
  // When creation fails, to8 stays null; call_once does not run again, so later calls return early
  // without retrying.
  std::call_once(state_->once8, [&] {
    state_->to8.reset(
        cmsCreateTransform(state_->source.get(), TYPE_BGR_8, Srgb(), TYPE_BGR_8, INTENT_PERCEPTUAL, 0));
  });
  if (!state_->to8) return;
  const auto width = static_cast<cmsUInt32Number>(picture.Width());
  const auto stride = static_cast<cmsUInt32Number>(picture.Stride());
  // Converted in place: the same buffer is input and output, with the bitmap's stride in bytes per
  // line.
  cmsDoTransformLineStride(state_->to8.get(), picture.Data(), picture.Data(), width,
                           static_cast<cmsUInt32Number>(picture.Height()), stride, stride, 0, 0);
}

Bitmap SrgbConversion::Apply(const DeepBitmap& picture) const {
  Bitmap out(picture.Width(), picture.Height());
  // An empty picture gives an empty Bitmap of the same size.
  if (picture.IsEmpty()) return out;
  if (state_) {
    std::call_once(state_->once16, [&] {
      state_->from16.reset(
          cmsCreateTransform(state_->source.get(), TYPE_BGR_16, Srgb(), TYPE_BGR_8, INTENT_PERCEPTUAL, 0));
    });
  }
  if (state_ && state_->from16) {
    const auto width = static_cast<cmsUInt32Number>(picture.Width());
    // The input stride is width * 6 bytes (three 16-bit samples per pixel), so the rows are read
    // back to back from Row(0).
    cmsDoTransformLineStride(state_->from16.get(), picture.Row(0), out.Data(), width,
                             static_cast<cmsUInt32Number>(picture.Height()), width * 6,
                             static_cast<cmsUInt32Number>(out.Stride()), 0, 0);
    return out;
  }
  // Without a conversion, each sample is rounded from 16 to 8 bits: 65535 gives 255, and 32896
  // gives (32896 * 255 + 32767) / 65535 = 128.
  for (int y = 0; y < picture.Height(); ++y) {
    const uint16_t* in = picture.Row(y);
    uint8_t* row = out.Row(y);
    for (int i = 0; i < picture.Width() * 3; ++i)
      row[i] = static_cast<uint8_t>((in[i] * 255u + 32767) / 65535);
  }
  return out;
}

}  // namespace dorix
