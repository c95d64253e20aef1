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
// fixedY). A caption always lands on the surface: one below or above an image that
// leaves no room there lies over the image's lower or upper edge, and a fixed place
// beyond an edge is pulled back inside.
CaptionPoint PlaceCaption(int position, int fixedX, int fixedY, int width, int height, int textWidth,
                          int textHeight, int imageHeight);

}  // namespace dorix
