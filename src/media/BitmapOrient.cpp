#include "media/BitmapOrient.h"

#include <cstring>

namespace dorix {

Bitmap OrientBitmap(Bitmap source, int orientation) {
  if (orientation < 2 || orientation > 8 || source.IsEmpty()) return source;
  const int w = source.Width(), h = source.Height();
  const bool swap = OrientationSwapsAxes(orientation);
  Bitmap out(swap ? h : w, swap ? w : h);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = source.Row(y);
    for (int x = 0; x < w; ++x) {
      int dx = x, dy = y;
      switch (orientation) {
        case 2:
          dx = w - 1 - x;
          break;
        case 3:
          dx = w - 1 - x;
          dy = h - 1 - y;
          break;
        case 4:
          dy = h - 1 - y;
          break;
        case 5:
          dx = y;
          dy = x;
          break;
        case 6:
          dx = h - 1 - y;
          dy = x;
          break;
        case 7:
          dx = h - 1 - y;
          dy = w - 1 - x;
          break;
        case 8:
          dx = y;
          dy = w - 1 - x;
          break;
      }
      std::memcpy(out.Row(dy) + dx * 3, src + x * 3, 3);
    }
  }
  return out;
}

}  // namespace dorix
