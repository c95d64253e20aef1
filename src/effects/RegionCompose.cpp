#include "effects/RegionCompose.h"

#include <algorithm>
#include <cstring>

#include "effects/SmallCopy.h"

namespace dorix {

namespace {

// Calls rowFn(y, spans, count) for every row of the picture, with the spans clipped
// to the picture's width (count 0 for rows outside every band).
template <typename RowFn>
void ForEachRow(const Region& region, int width, int height, RowFn rowFn) {
  std::vector<Span> clipped;
  int y = 0;
  for (const Region::Band& band : region.Bands()) {
    const int top = std::max(band.top, 0), bottom = std::min(band.bottom, height);
    if (top >= bottom) continue;
    for (; y < top; ++y) rowFn(y, nullptr, 0);
    const Span* spans = region.SpansOf(band);
    size_t count = band.count;
    if (spans[0].left < 0 || spans[count - 1].right > width) {
      clipped.clear();
      for (size_t i = 0; i < count; ++i) {
        const int l = std::max(spans[i].left, 0), r = std::min(spans[i].right, width);
        if (l < r) clipped.push_back({l, r});
      }
      spans = clipped.data();
      count = clipped.size();
    }
    for (; y < bottom; ++y) rowFn(y, spans, count);
  }
  for (; y < height; ++y) rowFn(y, nullptr, 0);
}

}  // namespace

void ComposeThroughRegion(Bitmap& screen, const Bitmap& oldImage, const Bitmap& newImage,
                          const Region& region) {
  const size_t rowBytes = static_cast<size_t>(screen.Width()) * 3;
  ForEachRow(region, screen.Width(), screen.Height(), [&](int y, const Span* spans, size_t count) {
    uint8_t* out = screen.Row(y);
    const uint8_t* o = oldImage.Row(y);
    const uint8_t* n = newImage.Row(y);
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
      const size_t l = static_cast<size_t>(spans[i].left) * 3, r = static_cast<size_t>(spans[i].right) * 3;
      CopySmall(out + at, o + at, l - at);
      CopySmall(out + l, n + l, r - l);
      at = r;
    }
    CopySmall(out + at, o + at, rowBytes - at);
  });
}

void DrawThroughRegion(Bitmap& screen, const Bitmap& newImage, const Region& region) {
  ForEachRow(region, screen.Width(), screen.Height(), [&](int y, const Span* spans, size_t count) {
    uint8_t* out = screen.Row(y);
    const uint8_t* n = newImage.Row(y);
    for (size_t i = 0; i < count; ++i) {
      const size_t l = static_cast<size_t>(spans[i].left) * 3, r = static_cast<size_t>(spans[i].right) * 3;
      CopySmall(out + l, n + l, r - l);
    }
  });
}

}  // namespace dorix
