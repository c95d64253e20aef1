#pragma once

#include "base/Geometry.h"
#include "effects/Extents.h"

namespace dorix {

// One scaled copy of rectangle S of the new picture into rectangle D of the frame.
// For the mirrored folds the source is first clipped to the picture.
struct PictureCopy {
  Rect D;
  Rect S;
};

// What a rectangle-copy style (1..57) does at one progress: up to three extra copies
// drawn whatever the progress, then the final copy (drawn only between 0 and 100).
struct RectStylePlan {
  PictureCopy extra[3];
  int extraCount = 0;
  PictureCopy final;
};

constexpr bool IsRectStyle(int style) {
  return style >= 1 && style <= 57;
}

RectStylePlan PlanRectStyle(int style, const FrameExtents& e);

}  // namespace dorix
