#pragma once

#include "base/Bitmap.h"
#include "effects/Region.h"

namespace dorix {

// The frame of a region style in one pass: every pixel of screen is written once, from
// newImage inside region and from oldImage outside it. All three share one size.
void ComposeThroughRegion(Bitmap& screen, const Bitmap& oldImage, const Bitmap& newImage,
                          const Region& region);

// Moves screen from the frame of region before to the frame of region now, where
// screen shows newImage inside before and oldImage outside it: only the pixels that
// changed sides are written. All three share one size.
void UpdateThroughRegion(Bitmap& screen, const Bitmap& oldImage, const Bitmap& newImage, const Region& now,
                         const Region& before);

// Draws newImage through region onto whatever screen holds.
void DrawThroughRegion(Bitmap& screen, const Bitmap& newImage, const Region& region);

}  // namespace dorix
