#include "effects/Extents.h"

#include <algorithm>

#include "base/Geometry.h"

namespace dorix {

FrameExtents ComputeExtents(int width, int height, int progress, int step) {
  FrameExtents e;
  e.W = width;
  e.H = height;
  e.p = progress;
  if (width > 0 && height > 0) {
    // The longer side moves in whole percents; the other follows it, so both reach
    // the edge at 100 together.
    if (height > width) {
      e.Y = MulDiv(height, progress, 100);
      e.X = MulDiv(e.Y, width, height);
    } else {
      e.X = MulDiv(width, progress, 100);
      e.Y = MulDiv(e.X, height, width);
    }
  }
  e.J = MulDiv(std::max(width, height), step, 90);
  return e;
}

}  // namespace dorix
