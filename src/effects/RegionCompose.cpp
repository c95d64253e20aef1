#include "effects/RegionCompose.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/CpuFeatures.h"
#include "effects/Prefetch.h"
#include "effects/SmallCopy.h"

namespace dorix {

namespace {

// From this many spans on a row (blinds, box lines, swarms, dissolves), a row goes in
// 64-byte blocks with a byte mask per block, built once for all the rows of a band,
// instead of a copy per span.
constexpr size_t kManySpans = 8;

bool HasByteMasks() {
  static const bool yes = CpuHas(CpuFeature::Avx512Bw);
  return yes;
}

// Narrows spans to [0, width), through scratch where any reaches beyond.
void ClipSpans(const Span*& spans, size_t& count, int width, std::vector<Span>& scratch) {
  if (count == 0 || (spans[0].left >= 0 && spans[count - 1].right <= width)) return;
  scratch.clear();
  for (size_t i = 0; i < count; ++i) {
    const int l = std::max(spans[i].left, 0), r = std::min(spans[i].right, width);
    if (l < r) scratch.push_back({l, r});
  }
  spans = scratch.data();
  count = scratch.size();
}

// Calls bandFn(top, bottom, spans, count) for every run of rows of the picture that
// share their spans, clipped to the picture's width (count 0 for rows outside every band).
template <typename BandFn>
void ForEachBand(const Region& region, int width, int height, BandFn bandFn) {
  std::vector<Span> clipped;
  int y = 0;
  for (const Region::Band& band : region.Bands()) {
    const int top = std::max(band.top, 0), bottom = std::min(band.bottom, height);
    if (top >= bottom) continue;
    if (y < top) bandFn(y, top, nullptr, 0);
    const Span* spans = region.SpansOf(band);
    size_t count = band.count;
    ClipSpans(spans, count, width, clipped);
    bandFn(top, bottom, spans, count);
    y = bottom;
  }
  if (y < height) bandFn(y, height, nullptr, 0);
}

// One bit per byte of a row: set for the bytes of the spans' pixels.
void BuildMask(const Span* spans, size_t count, size_t rowBytes, std::vector<uint64_t>& mask) {
  mask.assign((rowBytes + 63) / 64, 0);
  for (size_t i = 0; i < count; ++i) {
    size_t from = static_cast<size_t>(spans[i].left) * 3;
    const size_t to = static_cast<size_t>(spans[i].right) * 3;
    while (from < to) {
      const size_t word = from / 64, bit = from % 64;
      const size_t n = std::min<size_t>(64 - bit, to - from);
      mask[word] |= (n == 64 ? ~uint64_t{0} : ((uint64_t{1} << n) - 1)) << bit;
      from += n;
    }
  }
}

// The last block of a row holds only its remaining bytes; no load or store leaves it.
inline uint64_t BlockBytes(size_t at, size_t rowBytes) {
  const size_t n = rowBytes - at;
  return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

__attribute__((target("avx512f,avx512bw"))) void ComposeMaskedRow(uint8_t* out, const uint8_t* o,
                                                                  const uint8_t* n, const uint64_t* mask,
                                                                  size_t rowBytes) {
  size_t at = 0, w = 0;
  // Whole blocks blend two plain loads, which is cheaper than masked moves; only the
  // row's last block must not reach past it.
  for (; at + 64 <= rowBytes; at += 64, ++w) {
    const __m512i v = _mm512_mask_blend_epi8(mask[w], _mm512_loadu_si512(o + at), _mm512_loadu_si512(n + at));
    _mm512_storeu_si512(out + at, v);
  }
  if (at < rowBytes) {
    const uint64_t bytes = BlockBytes(at, rowBytes);
    __m512i v = _mm512_maskz_loadu_epi8(bytes & ~mask[w], o + at);
    v = _mm512_mask_loadu_epi8(v, bytes & mask[w], n + at);
    _mm512_mask_storeu_epi8(out + at, bytes, v);
  }
}

__attribute__((target("avx512f,avx512bw"))) void DrawMaskedRow(uint8_t* out, const uint8_t* n,
                                                               const uint64_t* mask, size_t rowBytes) {
  for (size_t at = 0, w = 0; at < rowBytes; at += 64, ++w) {
    if (mask[w] == 0) continue;
    const uint64_t take = mask[w] & BlockBytes(at, rowBytes);
    _mm512_mask_storeu_epi8(out + at, take, _mm512_maskz_loadu_epi8(take, n + at));
  }
}

// Rewrites only the blocks in which a byte changed sides of the region: from n where
// they are in it now, from o where they are not. The changed blocks lie scattered, too
// sparse for the processor to foresee; the region's edges move little from row to row,
// so the same blocks a few rows (`ahead` bytes) on are asked for while these are made.
__attribute__((target("avx512f,avx512bw"))) void UpdateMaskedRow(uint8_t* out, const uint8_t* o,
                                                                 const uint8_t* n, const uint64_t* now,
                                                                 const uint64_t* before, size_t rowBytes,
                                                                 ptrdiff_t ahead) {
  size_t at = 0, w = 0;
  // A whole block with any change is composed anew: its unchanged bytes get the value
  // they already hold, and two plain loads and a blend cost less than masked moves.
  for (; at + 64 <= rowBytes; at += 64, ++w) {
    if (now[w] == before[w]) continue;
    const auto next = static_cast<ptrdiff_t>(at) + ahead;
    Prefetch(o, next);
    Prefetch(n, next);
    Prefetch(out, next);
    _mm512_storeu_si512(
        out + at, _mm512_mask_blend_epi8(now[w], _mm512_loadu_si512(o + at), _mm512_loadu_si512(n + at)));
  }
  const uint64_t changed = at < rowBytes ? (now[w] ^ before[w]) & BlockBytes(at, rowBytes) : 0;
  if (changed != 0) {
    __m512i v = _mm512_maskz_loadu_epi8(changed & ~now[w], o + at);
    v = _mm512_mask_loadu_epi8(v, changed & now[w], n + at);
    _mm512_mask_storeu_epi8(out + at, changed, v);
  }
}

void CopySpans(uint8_t* out, const uint8_t* from, const Span* spans, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const size_t l = static_cast<size_t>(spans[i].left) * 3, r = static_cast<size_t>(spans[i].right) * 3;
    CopySmall(out + l, from + l, r - l);
  }
}

}  // namespace

void UpdateThroughRegion(Bitmap& screen, const Bitmap& oldImage, const Bitmap& newImage, const Region& now,
                         const Region& before) {
  const int width = screen.Width(), height = screen.Height();
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  const bool masks = HasByteMasks();
  constexpr int kRowsAhead = 2;
  const auto ahead = static_cast<ptrdiff_t>(screen.Stride()) * kRowsAhead;
  // A pair of rows starts wherever either region starts a band, so one region's band
  // often goes on into the next pair: its mask is kept for it.
  struct BandMask {
    const Span* band = nullptr;
    size_t count = SIZE_MAX;
    std::vector<uint64_t> bits;
  } maskNow, maskBefore;
  auto refresh = [&](BandMask& mask, const Span* band, size_t count, const Span* spans, size_t clipped) {
    if (band == mask.band && count == mask.count) return;
    BuildMask(spans, clipped, rowBytes, mask.bits);
    mask.band = band;
    mask.count = count;
  };
  std::vector<Span> clipNow, clipBefore, gained, lost;
  Region::ForEachBandPair(now, before,
                          [&](int top, int bottom, const Span* sn, size_t nn, const Span* sb, size_t nb) {
                            // Rows whose spans stayed as they were keep their pixels.
                            if (nn == nb && std::equal(sn, sn + nn, sb)) return;
                            top = std::max(top, 0);
                            bottom = std::min(bottom, height);
                            if (top >= bottom) return;
                            const Span *bandNow = sn, *bandBefore = sb;
                            const size_t countNow = nn, countBefore = nb;
                            ClipSpans(sn, nn, width, clipNow);
                            ClipSpans(sb, nb, width, clipBefore);
                            if (masks && nn + nb >= kManySpans) {
                              refresh(maskNow, bandNow, countNow, sn, nn);
                              refresh(maskBefore, bandBefore, countBefore, sb, nb);
                              for (int y = top; y < bottom; ++y)
                                UpdateMaskedRow(screen.Row(y), oldImage.Row(y), newImage.Row(y),
                                                maskNow.bits.data(), maskBefore.bits.data(), rowBytes, ahead);
                              return;
                            }
                            CombineSpans(sn, nn, sb, nb, RegionOp::Difference, gained);
                            CombineSpans(sb, nb, sn, nn, RegionOp::Difference, lost);
                            for (int y = top; y < bottom; ++y) {
                              CopySpans(screen.Row(y), newImage.Row(y), gained.data(), gained.size());
                              CopySpans(screen.Row(y), oldImage.Row(y), lost.data(), lost.size());
                            }
                          });
}

namespace {

// Calls maskedRow(y, mask) for the rows of bands with many spans, where the processor
// has byte masks, and spanRow(y, spans, count) for the others.
template <typename MaskedRow, typename SpanRow>
void ForEachRowThrough(const Bitmap& screen, const Region& region, MaskedRow maskedRow, SpanRow spanRow) {
  const size_t rowBytes = static_cast<size_t>(screen.Width()) * 3;
  const bool masks = HasByteMasks();
  std::vector<uint64_t> mask;
  ForEachBand(region, screen.Width(), screen.Height(),
              [&](int top, int bottom, const Span* spans, size_t count) {
                if (masks && count >= kManySpans) {
                  BuildMask(spans, count, rowBytes, mask);
                  for (int y = top; y < bottom; ++y) maskedRow(y, mask.data());
                  return;
                }
                for (int y = top; y < bottom; ++y) spanRow(y, spans, count);
              });
}

}  // namespace

void ComposeThroughRegion(Bitmap& screen, const Bitmap& oldImage, const Bitmap& newImage,
                          const Region& region) {
  const size_t rowBytes = static_cast<size_t>(screen.Width()) * 3;
  ForEachRowThrough(
      screen, region,
      [&](int y, const uint64_t* mask) {
        ComposeMaskedRow(screen.Row(y), oldImage.Row(y), newImage.Row(y), mask, rowBytes);
      },
      [&](int y, const Span* spans, size_t count) {
        uint8_t* out = screen.Row(y);
        const uint8_t* o = oldImage.Row(y);
        const uint8_t* n = newImage.Row(y);
        size_t at = 0;
        for (size_t i = 0; i < count; ++i) {
          const size_t l = static_cast<size_t>(spans[i].left) * 3,
                       r = static_cast<size_t>(spans[i].right) * 3;
          CopySmall(out + at, o + at, l - at);
          CopySmall(out + l, n + l, r - l);
          at = r;
        }
        CopySmall(out + at, o + at, rowBytes - at);
      });
}

void DrawThroughRegion(Bitmap& screen, const Bitmap& newImage, const Region& region) {
  const size_t rowBytes = static_cast<size_t>(screen.Width()) * 3;
  ForEachRowThrough(
      screen, region,
      [&](int y, const uint64_t* mask) { DrawMaskedRow(screen.Row(y), newImage.Row(y), mask, rowBytes); },
      [&](int y, const Span* spans, size_t count) {
        CopySpans(screen.Row(y), newImage.Row(y), spans, count);
      });
}

}  // namespace dorix
