#include "media/BitmapShrink.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace dorix {

namespace {

// Weights of one target pixel sum to kOne.
constexpr int kShift = 14;
constexpr uint32_t kOne = 1u << kShift;

// For each of n target cells, the source cells it covers and how much of each:
// target cell i spans [i * src / n, (i + 1) * src / n) in source units. The weights
// of all cells lie back to back, cell i's from start[i] to start[i + 1].
struct Spans {
  std::vector<int> first;
  std::vector<size_t> start;
  std::vector<uint32_t> weights;

  Spans(int src, int n) : first(n), start(n + 1) {
    for (int i = 0; i < n; ++i) {
      const int64_t lo = int64_t{i} * src, hi = int64_t{i + 1} * src;  // in units of 1/n source cell
      first[i] = static_cast<int>(lo / n);
      const int last = static_cast<int>((hi - 1) / n);
      start[i] = weights.size();
      uint32_t sum = 0;
      size_t biggest = weights.size();
      for (int j = first[i]; j <= last; ++j) {
        const int64_t covered =
            std::min<int64_t>(hi, int64_t{j + 1} * n) - std::max<int64_t>(lo, int64_t{j} * n);
        const auto w = static_cast<uint32_t>(covered * kOne / (hi - lo));
        if (biggest == weights.size() || w > weights[biggest]) biggest = weights.size();
        weights.push_back(w);
        sum += w;
      }
      weights[biggest] += kOne - sum;  // rounding remainder, so flat areas stay exact
    }
    start[n] = weights.size();
  }
};

}  // namespace

Bitmap ShrinkBitmap(const Bitmap& source, int width, int height) {
  if (source.IsEmpty() || width <= 0 || height <= 0) return {};
  if (width == source.Width() && height == source.Height()) return source;
  const Spans xs(source.Width(), width), ys(source.Height(), height);
  Bitmap out(width, height);
  const size_t n = static_cast<size_t>(width) * 3;
  std::vector<uint16_t> row(n);  // one source row shrunk across, 8.8 fixed point
  std::vector<uint32_t> acc(n);
  for (int y = 0; y < height; ++y) {
    std::fill(acc.begin(), acc.end(), 0);
    for (size_t k = ys.start[y]; k < ys.start[y + 1]; ++k) {
      const uint8_t* src = source.Row(ys.first[y] + static_cast<int>(k - ys.start[y]));
      const uint32_t* w = xs.weights.data();
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = src + static_cast<size_t>(xs.first[x]) * 3;
        uint32_t b = 0, g = 0, r = 0;
        for (const uint32_t* end = xs.weights.data() + xs.start[x + 1]; w < end; ++w, p += 3) {
          b += p[0] * *w;
          g += p[1] * *w;
          r += p[2] * *w;
        }
        row[x * 3] = static_cast<uint16_t>(b >> (kShift - 8));
        row[x * 3 + 1] = static_cast<uint16_t>(g >> (kShift - 8));
        row[x * 3 + 2] = static_cast<uint16_t>(r >> (kShift - 8));
      }
      const uint32_t wy = ys.weights[k];
      for (size_t i = 0; i < n; ++i) acc[i] += row[i] * wy;
    }
    uint8_t* dst = out.Row(y);
    constexpr uint32_t kHalf = 1u << (kShift + 8 - 1);
    for (size_t i = 0; i < n; ++i)
      dst[i] = static_cast<uint8_t>(std::min<uint32_t>(255, (acc[i] + kHalf) >> (kShift + 8)));
  }
  return out;
}

}  // namespace dorix
