#include "effects/Rotation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace dorix {

namespace {

// Fixed point with 40 fraction bits: the step along a row is added exactly, and the
// quantised sine and cosine are off by less than 2^-40 per pixel of distance, far
// closer than any whole-percent angle brings a coordinate to a rounding boundary.
// (At whole percents no coordinate is ever exactly halfway, so rounding halves up
// or to even gives the same pixels.)
constexpr int kFrac = 40;
constexpr int64_t kOne = int64_t{1} << kFrac;
constexpr int64_t kHalf = kOne >> 1;

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The first x at which (start + x * step) >> kFrac reaches target; step >= 0.
int64_t FirstReaching(int64_t start, int64_t step, int64_t target) {
  const int64_t goal = target * kOne;
  if (step == 0) return start >= goal ? INT64_MIN / 4 : INT64_MAX / 4;
  return -FloorDiv(start - goal, step);
}

}  // namespace

void Rotate(Bitmap& screen, const Bitmap* oldImage, const Bitmap& newImage, int style, int progress) {
  const int W = newImage.Width(), H = newImage.Height();
  if (W <= 0 || H <= 0) return;
  const int px = style == 121 || style == 122 ? W : -1;
  const int py = style == 120 || style == 122 ? H : -1;
  const double theta = (100 - progress) * M_PI / 200;
  const int64_t C = std::llround(std::cos(theta) * kOne);
  const int64_t S = std::llround(std::sin(theta) * kOne);

  const uint8_t* src = newImage.Data();
  const size_t stride = newImage.Stride();
  const size_t total = newImage.SizeInBytes();
  const size_t rowBytes = static_cast<size_t>(W) * 3;

  for (int y = 0; y < H; ++y) {
    const int64_t dy = y - py;
    // u and v at x = 0, with the half for rounding already added.
    const int64_t u0 = int64_t{px} * kOne - int64_t{px} * C - dy * S + kHalf;
    const int64_t v0 = int64_t{py} * kOne - int64_t{px} * S + dy * C + kHalf;
    // Both grow with x, so the pixels that land inside the picture form one run.
    const int64_t from = std::max({FirstReaching(u0, C, 0), FirstReaching(v0, S, 0), int64_t{0}});
    const int64_t to = std::min({FirstReaching(u0, C, W), FirstReaching(v0, S, H), int64_t{W}});
    uint8_t* out = screen.Row(y);
    const int xa = static_cast<int>(std::clamp<int64_t>(from, 0, W));
    const int xb = std::max(xa, static_cast<int>(std::clamp<int64_t>(to, 0, W)));
    if (oldImage) {
      const uint8_t* old = oldImage->Row(y);
      std::memcpy(out, old, static_cast<size_t>(xa) * 3);
      std::memcpy(out + static_cast<size_t>(xb) * 3, old + static_cast<size_t>(xb) * 3,
                  rowBytes - static_cast<size_t>(xb) * 3);
    }
    if (xa >= xb) continue;
    int64_t u = u0 + int64_t{xa} * C, v = v0 + int64_t{xa} * S;
    uint8_t* q = out + static_cast<size_t>(xa) * 3;
    for (int x = xa; x < xb; ++x, q += 3, u += C, v += S) {
      const size_t at = static_cast<size_t>(v >> kFrac) * stride + static_cast<size_t>(u >> kFrac) * 3;
      if (x + 1 < xb && at + 4 <= total) {
        // A word move spills into the next pixel, which the next step overwrites.
        uint32_t word;
        std::memcpy(&word, src + at, 4);
        std::memcpy(q, &word, 4);
      } else {
        q[0] = src[at];
        q[1] = src[at + 1];
        q[2] = src[at + 2];
      }
    }
  }
}

}  // namespace dorix
