/*
 * Turns a position code into a caption's top-left corner: a fixed point loses negative
 * coordinates, and every other code centres the text and keeps it at least 10 from the top.
 */
#include "effects/CaptionPlacement.h"

namespace dorix {

CaptionPoint PlaceCaption(int position, int fixedX, int fixedY, int width, int height, int textWidth,
                          int textHeight, int imageHeight) {
  if (position == 5) {
    int x = fixedX < 0 ? 0 : fixedX, y = fixedY < 0 ? 0 : fixedY;
    if (x > width) x = width - textWidth;
    if (y > height) y = height - textHeight;
    return {x, y};
  }
  int x = (width - textWidth) / 2;
  // With height 600 and imageHeight 400, imageTop is 100, so code 1 gives y = 510 and code 2 with
  // textHeight 20 gives y = 70.
  const int imageTop = (height - imageHeight) / 2;
  int y = 10;
  switch (position) {
    case 1:
      y = imageTop + imageHeight + 10;
      break;
    case 2:
      y = imageTop - (textHeight + 10);
      break;
    case 3:
      y = height - (textHeight + 10);
      break;
    case 4:
      y = 10;
      break;
    default:
      break;
  }
  if (y < 10) y = 10;
  if (x < 0) x = 0;
  return {x, y};
}

}  // namespace dorix
