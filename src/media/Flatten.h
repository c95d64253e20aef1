#pragma once

// Rows with alpha laid onto the background colour as they are decoded, so that the
// shrinker and the colour conversion only ever see opaque pixels.

#include <array>
#include <cstdint>
#include <type_traits>

namespace dorix {

// One row of width pixels, four samples each (blue, green, red, alpha; the colour
// premultiplied by alpha or not), over background (blue, green, red in 16 bits) into
// three samples a pixel. Sample is uint8_t or uint16_t.
template <typename Sample>
void FlattenRow(const Sample* bgra, int width, const std::array<uint16_t, 3>& background, bool premultiplied,
                Sample* bgr) {
  constexpr uint32_t max = std::is_same_v<Sample, uint8_t> ? 255 : 65535;
  uint32_t under[3];
  for (int c = 0; c < 3; ++c) under[c] = max == 255 ? (background[c] + 128u) / 257u : background[c];
  for (int x = 0; x < width; ++x, bgra += 4, bgr += 3) {
    const uint32_t a = bgra[3];
    if (a == max) {
      bgr[0] = bgra[0], bgr[1] = bgra[1], bgr[2] = bgra[2];
      continue;
    }
    // At most max * max + max / 2: within 32 bits for 16-bit samples too.
    for (int c = 0; c < 3; ++c) {
      const uint32_t rest = under[c] * (max - a);
      const uint32_t v =
          premultiplied ? bgra[c] + (rest + max / 2) / max : (bgra[c] * a + rest + max / 2) / max;
      bgr[c] = static_cast<Sample>(v > max ? max : v);
    }
  }
}

// A background of 16-bit samples (blue first) as an 8-bit colour 0x00BBGGRR.
inline uint32_t ColorOf(const std::array<uint16_t, 3>& bgr) {
  const auto eight = [](uint16_t v) { return (v + 128u) / 257u; };
  return eight(bgr[0]) << 16 | eight(bgr[1]) << 8 | eight(bgr[2]);
}

}  // namespace dorix
