#include "effects/Rotation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/IntDivision.h"

namespace dorix {

namespace {

// Fixed point with 40 fraction bits: the step along a row is added exactly, and the
// quantised sine and cosine are off by less than 2^-40 per pixel of distance, so a
// pixel can only differ from exact arithmetic when its coordinate lies within about
// 10^-8 of a rounding boundary. (At whole percents no coordinate is ever exactly
// halfway, so rounding halves up or to even gives the same pixels.)
constexpr int kFrac = 40;
constexpr int64_t kOne = int64_t{1} << kFrac;
constexpr int64_t kHalf = kOne >> 1;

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

  // First every row's run of pixels that land inside the picture, with the old
  // picture copied around it.
  struct RowRun {
    int from, to;
    int64_t u0, v0;  // u and v at x = 0, the rounding half already added
  };
  std::vector<RowRun> runs(static_cast<size_t>(H));
  for (int y = 0; y < H; ++y) {
    const int64_t dy = y - py;
    RowRun& run = runs[static_cast<size_t>(y)];
    run.u0 = int64_t{px} * kOne - int64_t{px} * C - dy * S + kHalf;
    run.v0 = int64_t{py} * kOne - int64_t{px} * S + dy * C + kHalf;
    // Both grow with x, so the pixels that land inside the picture form one run.
    const int64_t from = std::max({FirstReaching(run.u0, C, 0), FirstReaching(run.v0, S, 0), int64_t{0}});
    const int64_t to = std::min({FirstReaching(run.u0, C, W), FirstReaching(run.v0, S, H), int64_t{W}});
    run.from = static_cast<int>(std::clamp<int64_t>(from, 0, W));
    run.to = std::max(run.from, static_cast<int>(std::clamp<int64_t>(to, 0, W)));
    if (oldImage) {
      uint8_t* out = screen.Row(y);
      const uint8_t* old = oldImage->Row(y);
      const size_t a = static_cast<size_t>(run.from) * 3, b = static_cast<size_t>(run.to) * 3;
      std::memcpy(out, old, a);
      std::memcpy(out + b, old + b, rowBytes - b);
    }
  }

  // Then the turned picture. Steeply turned, a row of it sweeps a diagonal through the
  // source and touches a new source row at nearly every pixel, so it goes in small
  // tiles whose source patch stays in the cache; nearly upright, whole rows read the
  // source almost in order and are faster left whole.
  const bool steep = std::abs(std::sin(theta)) >= 0.25;
  const int tileRows = steep ? 64 : H, tileColumns = steep ? 64 : W;
  for (int y0 = 0; y0 < H; y0 += tileRows) {
    const int y1 = std::min(H, y0 + tileRows);
    for (int x0 = 0; x0 < W; x0 += tileColumns) {
      const int x1 = std::min(W, x0 + tileColumns);
      for (int y = y0; y < y1; ++y) {
        const RowRun& run = runs[static_cast<size_t>(y)];
        const int xa = std::max(run.from, x0), xb = std::min(run.to, x1);
        if (xa >= xb) continue;
        int64_t u = run.u0 + int64_t{xa} * C, v = run.v0 + int64_t{xa} * S;
        uint8_t* q = screen.Row(y) + static_cast<size_t>(xa) * 3;
        auto offset = [&] {
          return static_cast<size_t>(v >> kFrac) * stride + static_cast<size_t>(u >> kFrac) * 3;
        };
        // Word moves read a byte beyond the pixel and spill one into the next: fine
        // for all but the run's last pixel, and for sources short of the buffer's end
        // (the source offset only grows along the row).
        const int64_t lastU = run.u0 + int64_t{xb - 1} * C, lastV = run.v0 + int64_t{xb - 1} * S;
        const size_t lastAt =
            static_cast<size_t>(lastV >> kFrac) * stride + static_cast<size_t>(lastU >> kFrac) * 3;
        const int wordEnd = lastAt + 4 <= total ? (xb < run.to ? xb : xb - 1) : xa;
        int x = xa;
        for (; x < wordEnd; ++x, q += 3, u += C, v += S) {
          uint32_t word;
          std::memcpy(&word, src + offset(), 4);
          std::memcpy(q, &word, 4);
        }
        for (; x < xb; ++x, q += 3, u += C, v += S) {
          const size_t at = offset();
          q[0] = src[at];
          q[1] = src[at + 1];
          q[2] = src[at + 2];
        }
      }
    }
  }
}

}  // namespace dorix
