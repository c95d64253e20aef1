#pragma once

#include "base/Bitmap.h"
#include "effects/Region.h"

namespace dorix {

// The frame of a region style in one pass: every pixel of screen is written once, from
// newImage inside region and from oldImage outside it. All three share one size.
void ComposeThroughRegion(Bitmap& screen, const Bitmap& oldImage, const Bitmap& newImage,
                          const Region& region);

// Draws newImage through region onto whatever screen holds.
void DrawThroughRegion(Bitmap& screen, const Bitmap& newImage, const Region& region);

}  // namespace dorix
