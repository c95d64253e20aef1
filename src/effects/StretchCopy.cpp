#include "effects/StretchCopy.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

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

GatherFn PickGather(int srcBpp, int dstBpp) {
  static const bool sse41 = __builtin_cpu_supports("sse4.1");
  if (srcBpp == 3) {
    if (sse41) return dstBpp == 3 ? GatherRowSse41<3> : GatherRowSse41<4>;
    return dstBpp == 3 ? GatherRow<3, 3> : GatherRow<3, 4>;
  }
  return dstBpp == 3 ? GatherRow<4, 3> : GatherRow<4, 4>;
}

}  // namespace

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
