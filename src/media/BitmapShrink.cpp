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

// Fraction bits an intermediate sample keeps: 8-bit samples shrunk across are held
// in 8.8 fixed point, 16-bit ones as they are; either way it fits 16 bits.
template <typename Sample>
constexpr int kFraction = sizeof(Sample) == 1 ? 8 : 0;
template <typename Sample>
constexpr uint32_t kMaxSample = sizeof(Sample) == 1 ? 255 : 65535;

// One source row shrunk across.
template <typename Sample>
void ShrinkAcross(const Sample* src, const Spans& xs, int width, uint16_t* row) {
  const uint32_t* w = xs.weights.data();
  for (int x = 0; x < width; ++x) {
    const Sample* p = src + static_cast<size_t>(xs.first[x]) * 3;
    uint32_t b = 0, g = 0, r = 0;
    for (const uint32_t* end = xs.weights.data() + xs.start[x + 1]; w < end; ++w, p += 3) {
      b += p[0] * *w;
      g += p[1] * *w;
      r += p[2] * *w;
    }
    row[x * 3] = static_cast<uint16_t>(b >> (kShift - kFraction<Sample>));
    row[x * 3 + 1] = static_cast<uint16_t>(g >> (kShift - kFraction<Sample>));
    row[x * 3 + 2] = static_cast<uint16_t>(r >> (kShift - kFraction<Sample>));
  }
}

template <typename Sample>
void StoreRow(const uint32_t* acc, size_t n, Sample* dst) {
  constexpr int shift = kShift + kFraction<Sample>;
  constexpr uint32_t half = 1u << (shift - 1);
  for (size_t i = 0; i < n; ++i)
    dst[i] = static_cast<Sample>(std::min<uint32_t>(kMaxSample<Sample>, (acc[i] + half) >> shift));
}

}  // namespace

Bitmap ShrinkBitmap(const Bitmap& source, int width, int height) {
  if (source.IsEmpty() || width <= 0 || height <= 0) return {};
  if (width == source.Width() && height == source.Height()) return source;
  const Spans xs(source.Width(), width), ys(source.Height(), height);
  Bitmap out(width, height);
  const size_t n = static_cast<size_t>(width) * 3;
  std::vector<uint16_t> row(n);  // one source row shrunk across
  std::vector<uint32_t> acc(n);
  for (int y = 0; y < height; ++y) {
    std::fill(acc.begin(), acc.end(), 0);
    for (size_t k = ys.start[y]; k < ys.start[y + 1]; ++k) {
      ShrinkAcross<uint8_t>(source.Row(ys.first[y] + static_cast<int>(k - ys.start[y])), xs, width,
                            row.data());
      const uint32_t wy = ys.weights[k];
      for (size_t i = 0; i < n; ++i) acc[i] += row[i] * wy;
    }
    StoreRow(acc.data(), n, out.Row(y));
  }
  return out;
}

template <typename Sample>
struct BasicAreaShrinker<Sample>::State {
  int sourceWidth, sourceHeight, width, height;
  Spans xs, ys;
  std::vector<uint16_t> row;  // the source row being added, shrunk across
  std::vector<uint32_t> acc;  // every target row, summed as source rows come
  // A picture that already has the target's size is copied row by row: decoders send
  // every picture through a shrinker, and most screenshots fit as they are.
  bool same;
  Output direct;

  State(int sw, int sh, int w, int h)
      : sourceWidth(sw),
        sourceHeight(sh),
        width(w),
        height(h),
        xs(sw, w),
        ys(sh, h),
        row(static_cast<size_t>(w) * 3),
        same(sw == w && sh == h),
        direct(same ? w : 0, same ? h : 0) {
    if (!same) acc.resize(static_cast<size_t>(w) * 3 * static_cast<size_t>(h));
  }
};

template <typename Sample>
BasicAreaShrinker<Sample>::BasicAreaShrinker(int sourceWidth, int sourceHeight, int width, int height)
    : state_(sourceWidth > 0 && sourceHeight > 0 && width > 0 && height > 0
                 ? std::make_unique<State>(sourceWidth, sourceHeight, width, height)
                 : nullptr) {}

template <typename Sample>
BasicAreaShrinker<Sample>::~BasicAreaShrinker() = default;

template <typename Sample>
void BasicAreaShrinker<Sample>::AddRow(int y, const Sample* source) {
  State* s = state_.get();
  if (!s || y < 0 || y >= s->sourceHeight) return;
  if (s->same) {
    std::memcpy(s->direct.Row(y), source, s->row.size() * sizeof(Sample));
    return;
  }
  ShrinkAcross(source, s->xs, s->width, s->row.data());
  const size_t n = s->row.size();
  // Target rows whose span holds source row y: from y * height / sourceHeight on, as
  // long as their span starts at or before y.
  for (int t = static_cast<int>(int64_t{y} * s->height / s->sourceHeight); t < s->height; ++t) {
    const int first = s->ys.first[t];
    if (first > y) break;
    const size_t k = s->ys.start[t] + static_cast<size_t>(y - first);
    if (k >= s->ys.start[t + 1]) continue;
    const uint32_t wy = s->ys.weights[k];
    uint32_t* acc = s->acc.data() + static_cast<size_t>(t) * n;
    for (size_t i = 0; i < n; ++i) acc[i] += s->row[i] * wy;
  }
}

template <typename Sample>
typename BasicAreaShrinker<Sample>::Output BasicAreaShrinker<Sample>::Finish() {
  State* s = state_.get();
  if (!s) return {};
  if (s->same) {
    Output out = std::move(s->direct);
    state_.reset();
    return out;
  }
  Output out(s->width, s->height);
  const size_t n = s->row.size();
  for (int t = 0; t < s->height; ++t) StoreRow(s->acc.data() + static_cast<size_t>(t) * n, n, out.Row(t));
  state_.reset();
  return out;
}

template class BasicAreaShrinker<uint8_t>;
template class BasicAreaShrinker<uint16_t>;

}  // namespace dorix
