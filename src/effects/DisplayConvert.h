#pragma once

#include "base/Geometry.h"
#include "effects/PixelPlane.h"

namespace dorix {

// Copies area of a 24-bit plane into a 32-bit one (B, G, R, 0xff: Qt's RGB32) with
// its top-left corner at (atX, atY), clipped to both planes. The display keeps its
// picture in 32 bits because that is what the window system draws at copy speed.
void ConvertToDisplay(const ConstPixelPlane& src, const Rect& area, const PixelPlane& dst, int atX, int atY);

}  // namespace dorix
