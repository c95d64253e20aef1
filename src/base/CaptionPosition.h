#pragma once

#include <cstdint>

namespace dorix {

// Where a show puts a picture's caption.
enum CaptionAnchor : uint8_t {
  cpOff = 0,
  cpBelowImage = 1,
  cpAboveImage = 2,
  cpBottomOfScreen = 3,
  cpTopOfScreen = 4,
  cpFixed = 5,
};

}  // namespace dorix
