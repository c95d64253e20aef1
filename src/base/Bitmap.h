#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dorix {

// A 24-bit bitmap: three bytes a pixel in blue, green, red order, rows padded to
// four bytes and reached through Row(y), top row first.
class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height) { Resize(width, height); }

  // Keeps nothing of the old content; new pixels are black.
  void Resize(int width, int height);
  void Clear() { Resize(0, 0); }
  void Fill(uint32_t colorBGR);  // colour as 0x00BBGGRR

  int Width() const { return width_; }
  int Height() const { return height_; }
  size_t Stride() const { return stride_; }
  bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }

  uint8_t* Row(int y) { return data_.data() + static_cast<size_t>(y) * stride_; }
  const uint8_t* Row(int y) const { return data_.data() + static_cast<size_t>(y) * stride_; }
  uint8_t* Data() { return data_.data(); }
  const uint8_t* Data() const { return data_.data(); }
  size_t SizeInBytes() const { return data_.size(); }

  // Pixel as 0x00BBGGRR, for tests and the odd probe.
  uint32_t PixelAt(int x, int y) const;
  void SetPixel(int x, int y, uint32_t colorBGR);

  bool operator==(const Bitmap& other) const;

  static size_t StrideFor(int width) {
    return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
  }

 private:
  int width_ = 0;
  int height_ = 0;
  size_t stride_ = 0;
  std::vector<uint8_t> data_;
};

}  // namespace dorix
