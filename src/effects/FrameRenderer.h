#pragma once

#include <functional>

#include "base/Bitmap.h"
#include "base/Geometry.h"
#include "base/Random.h"
#include "effects/Region.h"
#include "effects/RegionStyles.h"
#include "effects/StretchCopy.h"

namespace dorix {

// What a frame may tell its surface while it is being made.
struct FrameHooks {
  // Called with the old picture on screen, before the new one is drawn.
  std::function<void(Bitmap& screen)> beforeNewFrame;
  // Style 0 only: draws the frame instead of the instant change.
  std::function<void(const Bitmap& picture, Bitmap& screen)> customDraw;
  // An extra copy's destination, right after it was drawn.
  std::function<void(const Rect& area)> invalidate;
};

struct FrameOutcome {
  bool composed = false;     // false for style numbers above 127: screen shows the old picture only
  Rect changed;              // the destination rectangle, in picture coordinates
  bool jumpedToEnd = false;  // style 0 without a handler: the frame is the new picture, the run is at its end
};

// Makes one frame of a transition from scratch: the old picture, then the new one
// brought in by the style at the given progress. Every frame is rebuilt from the old
// picture, so any progress can be drawn in any order. oldImage, newImage and screen
// must have the same size.
class FrameRenderer {
 public:
  FrameOutcome Render(int style, int progress, int step, const Bitmap& oldImage, const Bitmap& newImage,
                      Bitmap& screen, Random& random, const FrameHooks& hooks = {});
  // One frame of a run in either direction. Forwards the progress climbs to 100 and the
  // style brings the new picture in. In reverse it falls from 100 to 0 and the style's
  // frames play backwards with the two pictures' roles exchanged: the old picture
  // retreats the way it would have come in and uncovers the new one, so a run ends on
  // the new picture either way. Style 0 is an instant change in both directions, and
  // styles above 127 show the old picture in both.
  FrameOutcome RenderRun(int style, int progress, int step, bool reverse, const Bitmap& oldImage,
                         const Bitmap& newImage, Bitmap& screen, Random& random,
                         const FrameHooks& hooks = {});

 private:
  FrameOutcome RenderRectStyle(int style, int progress, int step, const Bitmap& oldImage,
                               const Bitmap& newImage, Bitmap& screen, const FrameHooks& hooks);

  StretchCopier copier_;
  RegionStyleBuilder regionStyles_;
  Region region_;
};

}  // namespace dorix
