#include "media/BitmapOrient.h"

#include <algorithm>
#include <cstddef>

namespace dorix {

Bitmap OrientBitmap(Bitmap source, int orientation) {
  if (orientation < 2 || orientation > 8 || source.IsEmpty()) return source;
  const int w = source.Width(), h = source.Height();
  const bool swap = OrientationSwapsAxes(orientation);
  Bitmap out(swap ? h : w, swap ? w : h);
  // Walk the target row by row; the source pixel under each target pixel moves by a
  // fixed step (a pixel or a row, either way), so each row is one strided copy.
  const ptrdiff_t pixel = 3, row = static_cast<ptrdiff_t>(source.Stride());
  const bool flipX = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
  const bool flipY = orientation == 3 || orientation == 4 || orientation == 7 || orientation == 8;
  // Target x runs along source x (or source y when the axes swap), target y along the other.
  const ptrdiff_t alongX = swap ? row : pixel, alongY = swap ? pixel : row;
  const int spanX = swap ? h : w, spanY = swap ? w : h;
  const uint8_t* origin = source.Data();
  // Orientations 6 and 7 turn the picture clockwise: target x walks source rows upwards.
  const bool reverseX = swap ? (orientation == 6 || orientation == 7) : flipX;
  const bool reverseY = swap ? (orientation == 7 || orientation == 8) : flipY;
  const ptrdiff_t stepX = reverseX ? -alongX : alongX, stepY = reverseY ? -alongY : alongY;
  if (reverseX) origin += alongX * (spanX - 1);
  if (reverseY) origin += alongY * (spanY - 1);
  // In tiles, so that a quarter turn reads each source cache line while it is loaded.
  constexpr int kTile = 64;
  for (int ty = 0; ty < out.Height(); ty += kTile)
    for (int tx = 0; tx < out.Width(); tx += kTile)
      for (int y = ty; y < std::min(ty + kTile, out.Height()); ++y) {
        const uint8_t* s = origin + stepY * y + stepX * tx;
        uint8_t* d = out.Row(y) + static_cast<ptrdiff_t>(tx) * 3;
        for (int x = tx; x < std::min(tx + kTile, out.Width()); ++x, s += stepX, d += 3) {
          d[0] = s[0];
          d[1] = s[1];
          d[2] = s[2];
        }
      }
  return out;
}

}  // namespace dorix
