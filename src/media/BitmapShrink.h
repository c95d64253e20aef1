#pragma once

#include "base/Bitmap.h"

namespace dorix {

// The bitmap resampled to width x height by area averaging: every target pixel is
// the mean of the source area it covers, so shrinking keeps fine detail from
// aliasing. Meant for shrinking; enlarging gives blocky pixels.
Bitmap ShrinkBitmap(const Bitmap& source, int width, int height);

}  // namespace dorix
