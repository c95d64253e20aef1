#pragma once

#include "base/Bitmap.h"

namespace dorix {

// Orientations 5..8 turn the picture by a quarter, swapping width and height.
inline bool OrientationSwapsAxes(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

// The bitmap turned and mirrored so that a picture stored with the given EXIF
// orientation (1..8) stands upright; 1 and unknown values return it unchanged.
Bitmap OrientBitmap(Bitmap source, int orientation);

}  // namespace dorix
