#include "effects/Rotation.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/CpuFeatures.h"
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

// Sixteen 4-byte words to sixteen 3-byte pixels: each pixel's first three bytes.
struct PackTable {
  alignas(64) uint8_t bytes[64];
};
constexpr PackTable kPackWords = [] {
  PackTable t{};
  for (int j = 0; j < 48; ++j) t.bytes[j] = static_cast<uint8_t>(4 * (j / 3) + j % 3);
  return t;
}();

// Sixteen whole coordinates, 32 bits each, from two vectors of eight fixed-point ones:
// the low halves of their whole parts, side by side. (Zero-masked shifts: GCC 12 takes
// the plain ones' undefined inputs for uninitialised values.)
__attribute__((target("avx512f"))) inline __m512i WholeParts(__m512i low, __m512i high) {
  const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  return _mm512_permutex2var_epi32(_mm512_maskz_srai_epi64(0xff, low, kFrac), evens,
                                   _mm512_maskz_srai_epi64(0xff, high, kFrac));
}

bool HasGathers() {
  static const bool yes = CpuHas(CpuFeature::Avx512Vbmi) && CpuHas(CpuFeature::Avx512Dq);
  return yes;
}

// n pixels of a turned row, sixteen at a time: the same fixed-point source positions
// as the pixel loop, one gather of their words and one permute down to three bytes a
// pixel. Every word read must lie inside the source, and offsets must fit 31 bits.
__attribute__((target("avx512f,avx512bw,avx512dq,avx512vbmi"))) void TurnRun(uint8_t* __restrict q,
                                                                             const uint8_t* __restrict src,
                                                                             size_t stride, int64_t u,
                                                                             int64_t v, int64_t C, int64_t S,
                                                                             int n) {
  const __m512i lanes = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
  __m512i uLow = _mm512_add_epi64(_mm512_set1_epi64(u), _mm512_mullo_epi64(lanes, _mm512_set1_epi64(C)));
  __m512i vLow = _mm512_add_epi64(_mm512_set1_epi64(v), _mm512_mullo_epi64(lanes, _mm512_set1_epi64(S)));
  __m512i uHigh = _mm512_add_epi64(uLow, _mm512_set1_epi64(8 * C));
  __m512i vHigh = _mm512_add_epi64(vLow, _mm512_set1_epi64(8 * S));
  const __m512i stepU = _mm512_set1_epi64(16 * C), stepV = _mm512_set1_epi64(16 * S);
  const __m512i rowBytes = _mm512_set1_epi32(static_cast<int>(stride));
  const __m512i pack = _mm512_load_si512(kPackWords.bytes);
  for (int i = 0; i < n; i += 16) {
    const __m512i us = WholeParts(uLow, uHigh), vs = WholeParts(vLow, vHigh);
    const __m512i at =
        _mm512_add_epi32(_mm512_mullo_epi32(vs, rowBytes), _mm512_add_epi32(us, _mm512_add_epi32(us, us)));
    const int m = std::min(16, n - i);
    const __mmask16 take = static_cast<__mmask16>(m == 16 ? 0xffff : (1u << m) - 1);
    const __m512i words = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), take, at, src, 1);
    const __m512i pixels = _mm512_maskz_permutexvar_epi8(~uint64_t{0}, pack, words);
    // A whole store spills 16 bytes into the next sixteen pixels, which are stored
    // after it; only the run's last two stores keep to their own bytes.
    if (i + 32 <= n) {
      _mm512_storeu_si512(q + static_cast<size_t>(i) * 3, pixels);
    } else {
      _mm512_mask_storeu_epi8(q + static_cast<size_t>(i) * 3, (uint64_t{1} << (3 * m)) - 1, pixels);
    }
    uLow = _mm512_add_epi64(uLow, stepU);
    uHigh = _mm512_add_epi64(uHigh, stepU);
    vLow = _mm512_add_epi64(vLow, stepV);
    vHigh = _mm512_add_epi64(vHigh, stepV);
  }
}

// Asks for the cache line at p. Written as an instruction of its own: GCC takes a loop
// of nothing but prefetch builtins for one without effects and drops it.
inline void Prefetch(const uint8_t* p) {
  asm volatile("prefetcht0 %0" : : "m"(*p));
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
  const bool gathers = HasGathers() && total < (size_t{1} << 31);
  const int tileRows = steep ? 128 : H, tileColumns = steep ? 128 : W;
  // A steep row reads a new source row every pixel or two, too scattered for the
  // processor to foresee: the loads of the row a few rows on are asked for ahead, at
  // every few pixels, so that they are under way while this one is turned. Nearly
  // upright rows read the source in order and need no help.
  constexpr int kAheadRows = 8, kAheadStep = 4;
  auto prefetchRow = [&](int y, int x0) {
    if (y >= H) return;
    const RowRun& run = runs[static_cast<size_t>(y)];
    const int xa = std::max(run.from, x0), xb = std::min({run.to, x0 + tileColumns, W});
    int64_t u = run.u0 + int64_t{xa} * C, v = run.v0 + int64_t{xa} * S;
    for (int x = xa; x < xb; x += kAheadStep, u += kAheadStep * C, v += kAheadStep * S)
      Prefetch(src + static_cast<size_t>(v >> kFrac) * stride + static_cast<size_t>(u >> kFrac) * 3);
  };
  for (int y0 = 0; y0 < H; y0 += tileRows) {
    const int y1 = std::min(H, y0 + tileRows);
    for (int x0 = 0; x0 < W; x0 += tileColumns) {
      const int x1 = std::min(W, x0 + tileColumns);
      for (int y = y0; y < y1; ++y) {
        if (steep) {
          // Near the tile's end, the rows ahead are the next tile's first ones.
          if (y + kAheadRows < y1) {
            prefetchRow(y + kAheadRows, x0);
          } else if (x1 < W) {
            prefetchRow(y + kAheadRows - (y1 - y0), x1);
          } else {
            prefetchRow(y + kAheadRows, 0);
          }
        }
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
        if (gathers && lastAt + 4 <= total) {
          TurnRun(q, src, stride, u, v, C, S, xb - xa);
          continue;
        }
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
