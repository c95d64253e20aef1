#pragma once

#include "base/Bitmap.h"

namespace dorix {

// Styles 119..122: the new picture swings in about a pivot just outside a corner,
// a quarter turn away at 0 and in place at 100. Pixels that the turned picture does
// not cover come from oldImage.
void Rotate(Bitmap& screen, const Bitmap& oldImage, const Bitmap& newImage, int style, int progress);

}  // namespace dorix
