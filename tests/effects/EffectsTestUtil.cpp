/*
 * Builds test bitmaps and compares them pixel by pixel, reading each pixel as three consecutive
 * bytes of a Row.
 */
#include "EffectsTestUtil.h"

#include <cstring>

#include "base/Random.h"

namespace dorix::test {

Bitmap NoiseBitmap(int width, int height, uint64_t seed) {
  Bitmap b(width, height);
  Random r(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x) b.Row(y)[x] = static_cast<uint8_t>(r(256));
  return b;
}

Bitmap FilledBitmap(int width, int height, uint32_t color) {
  Bitmap b(width, height);
  b.Fill(color);
  return b;
}

bool SamePixel(const Bitmap& a, int x, int y, const Bitmap& b, int sx, int sy) {
  return std::memcmp(a.Row(y) + x * 3, b.Row(sy) + sx * 3, 3) == 0;
}

int DifferingPixels(const Bitmap& a, const Bitmap& b, const Rect& area) {
  int n = 0;
  // The area is half-open: pixels on its right and bottom edges are not counted.
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) n += !SamePixel(a, x, y, b, x, y);
  return n;
}

}  // namespace dorix::test
