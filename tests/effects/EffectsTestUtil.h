#pragma once

#include <cstdint>

#include "base/Bitmap.h"
#include "base/Geometry.h"

namespace dorix::test {

// A bitmap of random pixels: any misplaced pixel shows.
Bitmap NoiseBitmap(int width, int height, uint64_t seed);
Bitmap FilledBitmap(int width, int height, uint32_t color);

// Whether pixel (x, y) of a equals pixel (sx, sy) of b.
bool SamePixel(const Bitmap& a, int x, int y, const Bitmap& b, int sx, int sy);

// Number of pixels inside area where a differs from b.
int DifferingPixels(const Bitmap& a, const Bitmap& b, const Rect& area);

}  // namespace dorix::test
