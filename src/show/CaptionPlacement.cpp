#include "show/CaptionPlacement.h"

#include <algorithm>

namespace dorix {

namespace {

// The distance of a caption from the image or the edge it is placed by.
constexpr int kMargin = 10;

}  // namespace

CaptionPoint PlaceCaption(int position, int fixedX, int fixedY, int width, int height, int textWidth,
                          int textHeight, int imageHeight) {
  if (position == 5) {
    // Pulled back inside where its place lies beyond an edge; a text wider or taller than
    // the surface starts at its left or top edge.
    return {std::max(0, std::min(fixedX, width - textWidth)),
            std::max(0, std::min(fixedY, height - textHeight))};
  }
  int x = (width - textWidth) / 2;
  const int imageTop = (height - imageHeight) / 2;
  // The bottom of the screen: the lowest place a caption keeps its margin from the edge.
  const int lowest = height - (textHeight + kMargin);
  int y = kMargin;
  switch (position) {
    case 1:
      // Below the image where there is room; an image that leaves none (one that fills
      // the screen's height) gets its caption over its lower edge instead of beyond the
      // screen.
      y = std::min(imageTop + imageHeight + kMargin, lowest);
      break;
    case 2:
      y = imageTop - (textHeight + kMargin);
      break;
    case 3:
      y = lowest;
      break;
    case 4:
      y = kMargin;
      break;
    default:
      break;
  }
  if (y < kMargin) y = kMargin;
  if (x < 0) x = 0;
  return {x, y};
}

}  // namespace dorix
