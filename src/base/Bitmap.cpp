/*
 * Gives the bitmap its size, fill, pixel access and comparison over one byte buffer of padded
 * rows, each StrideFor(width) bytes; a size of zero or less in either direction empties it and
 * frees the buffer.
 */
#include "base/Bitmap.h"

#include <cstring>

namespace dorix {

void Bitmap::Resize(int width, int height) {
  if (width <= 0 || height <= 0) {
    width_ = height_ = 0;
    stride_ = 0;
    data_.clear();
    data_.shrink_to_fit();
    return;
  }
  width_ = width;
  height_ = height;
  // Example: width 5 needs 15 bytes, rounded up to 16.
  stride_ = StrideFor(width);
  data_.assign(stride_ * static_cast<size_t>(height), 0);
}

void Bitmap::Fill(uint32_t color) {
  if (IsEmpty()) return;
  const uint8_t b = (color >> 16) & 0xff, g = (color >> 8) & 0xff, r = color & 0xff;
  uint8_t* first = Row(0);
  for (int x = 0; x < width_; ++x) {
    first[x * 3] = b;
    first[x * 3 + 1] = g;
    first[x * 3 + 2] = r;
  }
  // Each later row copies the first whole, padding included.
  for (int y = 1; y < height_; ++y) std::memcpy(Row(y), first, stride_);
}

uint32_t Bitmap::PixelAt(int x, int y) const {
  const uint8_t* p = Row(y) + x * 3;
  return (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
}

void Bitmap::SetPixel(int x, int y, uint32_t color) {
  uint8_t* p = Row(y) + x * 3;
  p[0] = (color >> 16) & 0xff;
  p[1] = (color >> 8) & 0xff;
  p[2] = color & 0xff;
}

bool Bitmap::operator==(const Bitmap& other) const {
  if (width_ != other.width_ || height_ != other.height_) return false;
  // Only the pixel bytes are compared, so padding never makes two bitmaps differ.
  for (int y = 0; y < height_; ++y)
    if (std::memcmp(Row(y), other.Row(y), static_cast<size_t>(width_) * 3) != 0) return false;
  return true;
}

}  // namespace dorix
