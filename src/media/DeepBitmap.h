#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dorix {

// A picture of 16 bits a sample, three samples a pixel in blue, green, red order, rows
// back to back: what a deep picture (16-bit PNG, 10- and 12-bit HEIF) is shrunk into,
// so that its colour is converted before it is reduced to the 24-bit bitmap.
class DeepBitmap {
 public:
  DeepBitmap() = default;
  DeepBitmap(int width, int height)
      : width_(width > 0 && height > 0 ? width : 0),
        height_(width > 0 && height > 0 ? height : 0),
        samples_(static_cast<size_t>(width_) * 3 * static_cast<size_t>(height_)) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsEmpty() const { return width_ == 0; }
  uint16_t* Row(int y) { return samples_.data() + static_cast<size_t>(y) * width_ * 3; }
  const uint16_t* Row(int y) const { return samples_.data() + static_cast<size_t>(y) * width_ * 3; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint16_t> samples_;
};

}  // namespace dorix
