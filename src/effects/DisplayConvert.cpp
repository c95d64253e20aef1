#include "effects/DisplayConvert.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "base/CpuFeatures.h"

namespace dorix {

namespace {

inline void ConvertPixels(const uint8_t* in, uint8_t* out, int n) {
  for (int i = 0; i < n; ++i) {
    out[4 * i] = in[3 * i];
    out[4 * i + 1] = in[3 * i + 1];
    out[4 * i + 2] = in[3 * i + 2];
    out[4 * i + 3] = 0xff;
  }
}

void ConvertRowPlain(const uint8_t* in, uint8_t* out, int n) {
  ConvertPixels(in, out, n);
}

// Four pixels a shuffle: 12 bytes spread to 16 with the fourth byte of each set. The
// last loads would read past the row, so the final few pixels go one by one.
__attribute__((target("ssse3"))) void ConvertRowSsse3(const uint8_t* in, uint8_t* out, int n) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
  int i = 0;
  for (; i + 6 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i),
                     _mm_or_si128(_mm_shuffle_epi8(v, spread), opaque));
  }
  ConvertPixels(in + 3 * i, out + 4 * i, n - i);
}

using RowFn = void (*)(const uint8_t*, uint8_t*, int);

RowFn PickRow() {
  return CpuHas(CpuFeature::Ssse3) ? ConvertRowSsse3 : ConvertRowPlain;
}

}  // namespace

void ConvertToDisplay(const ConstPixelPlane& src, const Rect& area, const PixelPlane& dst, int atX, int atY) {
  const RowFn convertRow = PickRow();
  // Clip the area to the source, then its image to the destination.
  Rect a = Intersect(area, {0, 0, src.width, src.height});
  if (a.isEmpty()) return;
  const int dx = atX - area.left, dy = atY - area.top;
  a = Intersect(a, Rect{0, 0, dst.width, dst.height}.offset(-dx, -dy));
  if (a.isEmpty()) return;
  for (int y = a.top; y < a.bottom; ++y)
    convertRow(src.Row(y) + static_cast<size_t>(a.left) * 3,
               dst.Row(y + dy) + static_cast<size_t>(a.left + dx) * 4, a.width());
}

}  // namespace dorix
