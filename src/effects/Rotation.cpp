#include "effects/Rotation.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/CpuFeatures.h"
#include "effects/IntDivision.h"
#include "effects/Prefetch.h"

namespace dorix {

namespace {

// Fixed point with 32 fraction bits: the step along a row is added exactly, and the
// quantised sine and cosine are off by less than 2^-32 per pixel of distance, so a
// pixel can only differ from exact arithmetic when its coordinate lies within about
// 10^-6 of a rounding boundary. Both the wide loop and the plain one add the same
// steps, so they agree on every pixel. (At whole percents no coordinate is ever exactly
// halfway, so rounding halves up or to even gives the same pixels.)
constexpr int kFrac = 32;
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

bool HasGathers() {
  static const bool yes = CpuHas(CpuFeature::Avx512Vbmi) && CpuHas(CpuFeature::Avx512Dq);
  return yes;
}

// One coordinate of sixteen pixels in a row, 32-bit lanes: its whole part and its
// fraction, which are the fixed-point value's two halves. Stepping sixteen pixels on
// adds the step's fraction and carries where it wrapped, so that the lanes stay equal to
// the fixed-point sums the plain loop makes.
struct Lanes {
  __m512i whole, fraction;
};

__attribute__((target("avx512f"))) Lanes LanesOf(int64_t start, int64_t step) {
  alignas(64) int32_t whole[16];
  alignas(64) uint32_t fraction[16];
  for (int j = 0; j < 16; ++j) {
    const int64_t at = start + j * step;
    whole[j] = static_cast<int32_t>(at >> kFrac);
    fraction[j] = static_cast<uint32_t>(at & (kOne - 1));
  }
  return {_mm512_load_si512(whole), _mm512_load_si512(fraction)};
}

// n pixels of a turned row, sixteen at a time: the same fixed-point source positions
// as the pixel loop, one gather of their words and one permute down to three bytes a
// pixel. Every word read must lie inside the source, and offsets must fit 31 bits.
// Every fourth pixel also asks for the source at `ahead` bytes from its own, where a row
// a few rows on will read.
__attribute__((target("avx512f,avx512bw,avx512dq,avx512vbmi"))) void TurnRun(uint8_t* __restrict q,
                                                                             const uint8_t* __restrict src,
                                                                             size_t stride, int64_t u,
                                                                             int64_t v, int64_t C, int64_t S,
                                                                             int n, ptrdiff_t ahead) {
  const Lanes us = LanesOf(u, C), vs = LanesOf(v, S);
  const int32_t rowBytes = static_cast<int32_t>(stride);
  __m512i at = _mm512_add_epi32(_mm512_mullo_epi32(vs.whole, _mm512_set1_epi32(rowBytes)),
                                _mm512_mullo_epi32(us.whole, _mm512_set1_epi32(3)));
  __m512i fu = us.fraction, fv = vs.fraction;
  // Sixteen pixels on: the whole steps' bytes, plus a pixel or a row where a fraction
  // carries.
  const int64_t stepU = 16 * C, stepV = 16 * S;
  const __m512i fractionU = _mm512_set1_epi32(static_cast<int32_t>(stepU & (kOne - 1)));
  const __m512i fractionV = _mm512_set1_epi32(static_cast<int32_t>(stepV & (kOne - 1)));
  const __m512i wholeStep =
      _mm512_set1_epi32(static_cast<int32_t>((stepV >> kFrac) * rowBytes + (stepU >> kFrac) * 3));
  const __m512i three = _mm512_set1_epi32(3), row = _mm512_set1_epi32(rowBytes);
  const __m512i pack = _mm512_load_si512(kPackWords.bytes);
  alignas(64) uint32_t offsets[16];
  for (int i = 0; i < n; i += 16) {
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
    if (ahead != 0) {
      _mm512_store_si512(offsets, at);
      for (int j = 0; j < m; j += 4) Prefetch(src, ahead + offsets[j]);
    }
    fu = _mm512_add_epi32(fu, fractionU);
    fv = _mm512_add_epi32(fv, fractionV);
    at = _mm512_add_epi32(at, wholeStep);
    at = _mm512_mask_add_epi32(at, _mm512_cmplt_epu32_mask(fu, fractionU), at, three);
    at = _mm512_mask_add_epi32(at, _mm512_cmplt_epu32_mask(fv, fractionV), at, row);
  }
}

}  // namespace

void Rotate(Bitmap& screen, const Bitmap& oldImage, const Bitmap& newImage, int style, int progress) {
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
    uint8_t* out = screen.Row(y);
    const uint8_t* old = oldImage.Row(y);
    const size_t a = static_cast<size_t>(run.from) * 3, b = static_cast<size_t>(run.to) * 3;
    std::memcpy(out, old, a);
    std::memcpy(out + b, old + b, rowBytes - b);
  }

  // Then the turned picture. Steeply turned, a row of it sweeps a diagonal through the
  // source and touches a new source row at nearly every pixel, so it goes in narrow
  // strips whose source patch stays in the cache; nearly upright, whole rows read the
  // source almost in order and are faster left whole.
  const bool steep = std::abs(std::sin(theta)) >= 0.25;
  const bool gathers = HasGathers() && total < (size_t{1} << 31);
  const int stripColumns = steep ? 128 : W;
  // A steep row reads a new source row every pixel or two, too scattered for the
  // processor to foresee: the loads of the row a few rows on are asked for ahead, at
  // every few pixels, so that they are under way while this one is turned. Nearly
  // upright rows read the source in order and need no help. The row a few rows on reads
  // a fixed distance from this one, give or take a pixel.
  constexpr int kAheadRows = 8, kAheadStep = 4;
  const ptrdiff_t ahead = steep ? static_cast<ptrdiff_t>(std::llround(kAheadRows * std::cos(theta))) *
                                          static_cast<ptrdiff_t>(stride) -
                                      static_cast<ptrdiff_t>(std::llround(kAheadRows * std::sin(theta))) * 3
                                : 0;
  auto prefetchRow = [&](int y, int x0) {
    const RowRun& run = runs[static_cast<size_t>(y)];
    const int xa = std::max(run.from, x0), xb = std::min({run.to, x0 + stripColumns, W});
    int64_t u = run.u0 + int64_t{xa} * C, v = run.v0 + int64_t{xa} * S;
    for (int x = xa; x < xb; x += kAheadStep, u += kAheadStep * C, v += kAheadStep * S)
      Prefetch(src, static_cast<ptrdiff_t>((v >> kFrac) * static_cast<int64_t>(stride) + (u >> kFrac) * 3));
  };
  for (int x0 = 0; x0 < W; x0 += stripColumns) {
    const int x1 = std::min(W, x0 + stripColumns);
    for (int y = 0; y < H; ++y) {
      // Near the strip's end, the rows ahead are the next strip's first ones.
      if (steep && y + kAheadRows >= H && x1 < W) {
        prefetchRow(y + kAheadRows - H, x1);
      } else if (steep && !gathers && y + kAheadRows < H) {
        prefetchRow(y + kAheadRows, x0);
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
        TurnRun(q, src, stride, u, v, C, S, xb - xa, y + kAheadRows < H ? ahead : 0);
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

}  // namespace dorix
