#include <cstdint>

#include "media/ColorProfile.h"

// Any bytes as an embedded ICC profile, as the decoders pass them on: read, then used
// to convert a small picture of every shade and to find the background in the
// picture's own colours. A profile that cannot be used converts nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const dorix::SrgbConversion conversion = dorix::SrgbConversion::FromIcc(data, size);
  dorix::Bitmap picture(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) picture.SetPixel(x, y, static_cast<uint32_t>((y * 16 + x) * 0x010101));
  conversion.Apply(picture);
  dorix::DeepBitmap deep(4, 4);
  (void)conversion.Apply(deep);
  (void)conversion.BackgroundInSource(0x00804020);
  return 0;
}
