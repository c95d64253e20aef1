#include <algorithm>

#include "media/Decoders.h"

namespace dorix {

PixelSize FitInBox(int width, int height, FitBox box) {
  if (!box.IsSet() || width <= 0 || height <= 0 || (width <= box.width && height <= box.height))
    return {width, height};
  // The relative overflows (w - bw) / bw and (h - bh) / bh compared and applied in
  // exact integers, so that a size that divides evenly never comes out one short.
  const int64_t w = width, h = height, bw = box.width, bh = box.height;
  if ((w - bw) * bh > (h - bh) * bw) return {box.width, static_cast<int>(std::max<int64_t>(1, h * bw / w))};
  return {static_cast<int>(std::max<int64_t>(1, w * bh / h)), box.height};
}

}  // namespace dorix
