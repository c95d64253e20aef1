#pragma once

#include "base/Geometry.h"

namespace dorix {

struct CaptionPoint {
  int x;
  int y;
};

// Where a caption of textWidth x textHeight goes on a surface of width x height
// whose image is imageHeight high and centred vertically. position is 1 below the
// image, 2 above it, 3 at the bottom of the surface, 4 at its top, 5 at (fixedX,
// fixedY) pulled back inside the surface.
CaptionPoint PlaceCaption(int position, int fixedX, int fixedY, int width, int height, int textWidth,
                          int textHeight, int imageHeight);

}  // namespace dorix
