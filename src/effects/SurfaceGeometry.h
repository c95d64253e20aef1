#pragma once

#include "base/Geometry.h"

namespace dorix {

// Where a picture of width x height sits in a control of the client's size when it
// is not stretched: at the top-left, or centred (with negative offsets for a picture
// larger than the control).
Rect PictureRect(int width, int height, bool center, int clientWidth, int clientHeight);

// The largest rectangle of the picture's proportions inside target, centred in it.
Rect FitRect(const Rect& picture, const Rect& target);

// Where the picture's area lands in the control: scaled into the fit rectangle (with
// stretchFine) or the whole client area when stretching, else moved by pictureRect's
// offset (when centred) and cut to pictureRect.
Rect PictureAreaInControl(const Rect& area, bool stretch, bool stretchFine, bool center,
                          const Rect& pictureRect, int clientWidth, int clientHeight);

// The frame a loaded picture gets so that it covers the area of the one before it
// (or the whole control): a canvas 3 pixels larger than the bigger of the two each
// way, with the picture centred one pixel in.
struct BorderPlan {
  bool needed = false;
  int canvasWidth = 0;
  int canvasHeight = 0;
  Rect image;  // where the picture goes on the canvas
};
BorderPlan PlanBorder(int width, int height, int targetWidth, int targetHeight, bool padToClient);

}  // namespace dorix
