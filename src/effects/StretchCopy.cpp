#include "effects/StretchCopy.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/CpuFeatures.h"

namespace dorix {

namespace {

// The gather of one destination row. Pixels move as 4-byte words where that stays
// inside the row: a 24-bit store spills one byte into the next pixel, which the next
// store overwrites, so only the last pixel goes byte by byte.
template <int SrcBpp, int DstBpp>
void GatherRow(uint8_t* __restrict out, const uint8_t* __restrict in, const uint32_t* __restrict xs, int n,
               bool lastSourceRow) {
  if (n <= 0) return;
  const int wordPixels = n - 1;
  // Reading a word at a 24-bit pixel touches one byte beyond it; on the last row of
  // an unpadded bitmap that byte lies past the buffer.
  if (SrcBpp == 3 && lastSourceRow) {
    for (int i = 0; i < n; ++i) {
      const uint8_t* p = in + static_cast<size_t>(xs[i]) * 3;
      uint8_t* q = out + static_cast<size_t>(i) * DstBpp;
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
      if (DstBpp == 4) q[3] = 0xff;
    }
    return;
  }
  for (int i = 0; i < wordPixels; ++i) {
    uint32_t v;
    std::memcpy(&v, in + static_cast<size_t>(xs[i]) * SrcBpp, 4);
    if (DstBpp == 4) v |= 0xff000000u;
    std::memcpy(out + static_cast<size_t>(i) * DstBpp, &v, 4);
  }
  const uint8_t* p = in + static_cast<size_t>(xs[wordPixels]) * SrcBpp;
  uint8_t* q = out + static_cast<size_t>(wordPixels) * DstBpp;
  q[0] = p[0];
  q[1] = p[1];
  q[2] = p[2];
  if (DstBpp == 4) q[3] = 0xff;
}

// The same gather from 24-bit pixels, four pixels a store: four word loads packed by
// one shuffle into twelve bytes (24-bit out, the store spilling four bytes into the
// pixels after them) or into four whole 32-bit pixels. Stores, not loads, are what a
// gather waits on. Whatever is too near the row's end for a whole store goes by the
// plain gather.
template <int DstBpp>
__attribute__((target("sse4.1"))) void GatherRowSse41(uint8_t* __restrict out, const uint8_t* __restrict in,
                                                      const uint32_t* __restrict xs, int n,
                                                      bool lastSourceRow) {
  if (lastSourceRow) {
    GatherRow<3, DstBpp>(out, in, xs, n, true);
    return;
  }
  const __m128i pack = DstBpp == 3 ? _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1)
                                   : _mm_setr_epi8(0, 1, 2, -1, 4, 5, 6, -1, 8, 9, 10, -1, 12, 13, 14, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
  // 24-bit: a store reaches 16 bytes, into pixel i + 5; 32-bit: exactly pixels i..i+3.
  const int whole = DstBpp == 3 ? n - 5 : n - 3;
  int i = 0;
  for (; i < whole; i += 4) {
    auto word = [&](int k) {
      uint32_t v;
      std::memcpy(&v, in + static_cast<size_t>(xs[i + k]) * 3, 4);
      return static_cast<int>(v);
    };
    __m128i v = _mm_cvtsi32_si128(word(0));
    v = _mm_insert_epi32(v, word(1), 1);
    v = _mm_insert_epi32(v, word(2), 2);
    v = _mm_insert_epi32(v, word(3), 3);
    v = _mm_shuffle_epi8(v, pack);
    if (DstBpp == 4) v = _mm_or_si128(v, opaque);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<size_t>(i) * DstBpp), v);
  }
  GatherRow<3, DstBpp>(out + static_cast<size_t>(i) * DstBpp, in, xs + i, n - i, false);
}

using GatherFn = void (*)(uint8_t*, const uint8_t*, const uint32_t*, int, bool);

bool HasBytePermutes() {
  static const bool yes = CpuHas(CpuFeature::Avx512Vbmi);
  return yes;
}

// One destination row from its planned runs. A run's window is read whole where the
// source holds `readable` bytes beyond the row's start to cover it (masked loads are
// slow on some processors); only near the source's end are the loads masked to the
// bytes the run uses. The stores keep to the run's own bytes near its end.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void PermuteRow(
    uint8_t* __restrict out, const uint8_t* __restrict in, size_t readable,
    const StretchCopier::PermuteBlock* blocks, size_t n, bool opaque) {
  const __m512i alpha = opaque ? _mm512_set1_epi32(static_cast<int>(0xff000000u)) : _mm512_setzero_si512();
  if (n == 0) return;
  const size_t end = blocks[n - 1].out + static_cast<size_t>(std::popcount(blocks[n - 1].store));
  for (size_t k = 0; k < n; ++k) {
    const StretchCopier::PermuteBlock& b = blocks[k];
    const uint8_t* w = in + b.window;
    const bool whole = b.window + size_t{128} <= readable;
    const __m512i low = whole ? _mm512_loadu_si512(w) : _mm512_maskz_loadu_epi8(b.loadLow, w);
    const __m512i high = whole ? _mm512_loadu_si512(w + 64) : _mm512_maskz_loadu_epi8(b.loadHigh, w + 64);
    const __m512i v =
        _mm512_or_si512(_mm512_permutex2var_epi8(low, _mm512_loadu_si512(b.index), high), alpha);
    // A whole store spills past the block into the next ones, which are stored after
    // it; only near the run's end must a block keep to its own bytes.
    if (b.out + 64 <= end) {
      _mm512_storeu_si512(out + b.out, v);
    } else {
      _mm512_mask_storeu_epi8(out + b.out, b.store, v);
    }
  }
}

GatherFn PickGather(int srcBpp, int dstBpp) {
  static const bool sse41 = CpuHas(CpuFeature::Sse41);
  if (srcBpp == 3) {
    if (sse41) return dstBpp == 3 ? GatherRowSse41<3> : GatherRowSse41<4>;
    return dstBpp == 3 ? GatherRow<3, 3> : GatherRow<3, 4>;
  }
  return dstBpp == 3 ? GatherRow<4, 3> : GatherRow<4, 4>;
}

}  // namespace

StretchCopier::StretchCopier(Gather gather) : permutes_(gather == Gather::Widest && HasBytePermutes()) {}

void StretchCopier::PlanPermutes(int count, int dstBpp) {
  const int most = 64 / dstBpp;
  blocks_.clear();
  for (int i = 0; i < count;) {
    uint32_t lo = xmap_[i], hi = xmap_[i];
    int j = i + 1;
    for (; j < count && j - i < most; ++j) {
      const uint32_t l = std::min(lo, xmap_[j]), h = std::max(hi, xmap_[j]);
      if ((h - l) * 3 + 3 > 128) break;
      lo = l;
      hi = h;
    }
    PermuteBlock& b = blocks_.emplace_back();
    std::memset(b.index, 0, sizeof b.index);
    for (int k = 0; k < j - i; ++k)
      for (int c = 0; c < 3; ++c) b.index[k * dstBpp + c] = static_cast<uint8_t>((xmap_[i + k] - lo) * 3 + c);
    const uint32_t bytes = (hi - lo) * 3 + 3;
    b.loadLow = bytes >= 64 ? ~uint64_t{0} : (uint64_t{1} << bytes) - 1;
    b.loadHigh = bytes <= 64 ? 0 : bytes >= 128 ? ~uint64_t{0} : (uint64_t{1} << (bytes - 64)) - 1;
    const int stored = (j - i) * dstBpp;
    b.store = stored >= 64 ? ~uint64_t{0} : (uint64_t{1} << stored) - 1;
    b.window = lo * 3;
    b.out = static_cast<uint32_t>(i * dstBpp);
    i = j;
  }
}

StretchCopier::AxisRun StretchCopier::MapAxis(int d0, int d1, int s0, int s1, int dstSize, int srcSize,
                                              int clip0, int clip1, std::vector<uint32_t>& map) {
  AxisRun run;
  const bool dstMirror = d1 < d0;
  const bool srcMirror = s1 < s0;
  const int64_t dl = std::min(d0, d1);
  const int64_t dn = std::abs(static_cast<int64_t>(d1) - d0);
  const int64_t sl = std::min(s0, s1);
  const int64_t sn = std::abs(static_cast<int64_t>(s1) - s0);
  if (dn == 0 || sn == 0) return run;
  const bool mirror = dstMirror != srcMirror;

  const int64_t lo = std::max<int64_t>({dl, 0, clip0});
  const int64_t hi = std::min<int64_t>({dl + dn, dstSize, clip1});
  if (lo >= hi) return run;

  auto sourceOf = [&](int64_t x) {
    const int64_t k = x - dl;
    const int64_t kk = mirror ? dn - 1 - k : k;
    return sl + kk * sn / dn;
  };
  // The source index moves monotonically with x, so the pixels with a source inside
  // the plane form one run; trim the ends that fall outside.
  int64_t first = lo, last = hi;
  while (first < last && (sourceOf(first) < 0 || sourceOf(first) >= srcSize)) ++first;
  while (last > first && (sourceOf(last - 1) < 0 || sourceOf(last - 1) >= srcSize)) --last;
  if (first >= last) return run;

  run.dstFirst = static_cast<int>(first);
  run.count = static_cast<int>(last - first);
  run.identity = !mirror && sn == dn;
  map.resize(static_cast<size_t>(run.count));
  if (run.identity) {
    const int64_t shift = sl - dl;
    for (int i = 0; i < run.count; ++i) map[i] = static_cast<uint32_t>(first + i + shift);
  } else {
    // Stepping the quotient and remainder keeps the division out of the loop.
    const int64_t step = mirror ? -1 : 1;
    int64_t kk = mirror ? dn - 1 - (first - dl) : first - dl;
    int64_t num = kk * sn;
    int64_t q = num / dn, r = num % dn;
    const int64_t dq = sn / dn, dr = sn % dn;
    for (int i = 0; i < run.count; ++i) {
      map[i] = static_cast<uint32_t>(sl + q);
      if (step > 0) {
        q += dq;
        r += dr;
        if (r >= dn) {
          r -= dn;
          ++q;
        }
      } else {
        q -= dq;
        r -= dr;
        if (r < 0) {
          r += dn;
          --q;
        }
      }
    }
  }
  return run;
}

Rect StretchCopier::Reach(int dstWidth, int dstHeight, const Rect& d, int srcWidth, int srcHeight,
                          const Rect& s, const Rect& clip) {
  const AxisRun xr =
      MapAxis(d.left, d.right, s.left, s.right, dstWidth, srcWidth, clip.left, clip.right, xmap_);
  if (xr.count == 0) return {};
  const AxisRun yr =
      MapAxis(d.top, d.bottom, s.top, s.bottom, dstHeight, srcHeight, clip.top, clip.bottom, ymap_);
  if (yr.count == 0) return {};
  return {xr.dstFirst, yr.dstFirst, xr.dstFirst + xr.count, yr.dstFirst + yr.count};
}

Rect StretchCopier::Copy(const PixelPlane& dst, const Rect& d, const ConstPixelPlane& src, const Rect& s,
                         const Rect& clip) {
  const AxisRun xr =
      MapAxis(d.left, d.right, s.left, s.right, dst.width, src.width, clip.left, clip.right, xmap_);
  if (xr.count == 0) return {};
  const AxisRun yr =
      MapAxis(d.top, d.bottom, s.top, s.bottom, dst.height, src.height, clip.top, clip.bottom, ymap_);
  if (yr.count == 0) return {};

  const int sb = src.bytesPerPixel, db = dst.bytesPerPixel;
  const bool plainRows = xr.identity && sb == db;
  const GatherFn gather = PickGather(sb, db);
  const bool permute = permutes_ && sb == 3 && !plainRows;
  if (permute) PlanPermutes(xr.count, db);
  const bool lastRowUnsafe = sb == 3 && src.stride < static_cast<size_t>(src.width) * 3 + 1;
  const size_t rowBytes = static_cast<size_t>(xr.count) * db;
  const uint8_t* previous = nullptr;
  uint32_t previousSource = 0;

  for (int i = 0; i < yr.count; ++i) {
    const uint32_t sy = ymap_[i];
    uint8_t* out = dst.Row(yr.dstFirst + i) + static_cast<size_t>(xr.dstFirst) * db;
    if (previous && sy == previousSource) {
      // An enlarged row repeats the row just made.
      std::memcpy(out, previous, rowBytes);
    } else if (plainRows) {
      std::memcpy(out, src.Row(static_cast<int>(sy)) + static_cast<size_t>(xmap_[0]) * sb, rowBytes);
    } else if (permute) {
      const size_t readable = static_cast<size_t>(src.height - 1 - static_cast<int>(sy)) * src.stride +
                              static_cast<size_t>(src.width) * sb;
      PermuteRow(out, src.Row(static_cast<int>(sy)), readable, blocks_.data(), blocks_.size(), db == 4);
    } else {
      gather(out, src.Row(static_cast<int>(sy)), xmap_.data(), xr.count,
             lastRowUnsafe && static_cast<int>(sy) == src.height - 1);
    }
    previous = out;
    previousSource = sy;
  }
  return {xr.dstFirst, yr.dstFirst, xr.dstFirst + xr.count, yr.dstFirst + yr.count};
}

}  // namespace dorix
