#pragma once

#include <cstddef>
#include <cstdint>

#include "base/Bitmap.h"

namespace dorix {

// A pixel buffer seen row by row: the engine's 24-bit bitmaps (B, G, R) and the
// display's 32-bit buffers (B, G, R, unused), so one copy routine serves both.
template <typename Byte>
struct BasicPlane {
  Byte* data = nullptr;
  int width = 0;
  int height = 0;
  size_t stride = 0;
  int bytesPerPixel = 3;

  Byte* Row(int y) const { return data + static_cast<size_t>(y) * stride; }
};

using PixelPlane = BasicPlane<uint8_t>;
using ConstPixelPlane = BasicPlane<const uint8_t>;

inline PixelPlane PlaneOf(Bitmap& b) {
  return {b.Data(), b.Width(), b.Height(), b.Stride(), 3};
}
inline ConstPixelPlane PlaneOf(const Bitmap& b) {
  return {b.Data(), b.Width(), b.Height(), b.Stride(), 3};
}

}  // namespace dorix
