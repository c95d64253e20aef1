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
  // An extra copy's destination, right after it was drawn.
  std::function<void(const Rect& area)> invalidate;
};

// Whether screen still holds, untouched, the last frame this renderer drew. A frame
// that follows the last one of the same run only redraws what differs between the two.
enum class FrameStart { FromScratch, AfterLastFrame };

struct FrameOutcome {
  bool composed = false;     // false for style numbers above 127: screen shows the old picture only
  Rect changed;              // the destination rectangle, in picture coordinates
  bool jumpedToEnd = false;  // style 0: the frame is the new picture, the run is at its end
};

// Makes one frame of a transition from scratch: the old picture, then the new one
// brought in by the style at the given progress. Every frame is rebuilt from the old
// picture, so any progress can be drawn in any order. oldImage, newImage and screen
// must have the same size. With FrameStart::AfterLastFrame the caller vouches that
// screen holds the renderer's last frame and that neither picture changed since; the
// renderer itself checks that the frame belongs to the same run (same pictures,
// screen, style and step) and draws from scratch when it does not.
class FrameRenderer {
 public:
  FrameOutcome Render(int style, int progress, int step, const Bitmap& oldImage, const Bitmap& newImage,
                      Bitmap& screen, Random& random, const FrameHooks& hooks = {},
                      FrameStart start = FrameStart::FromScratch);
  // One frame of a run in either direction. Forwards the progress climbs to 100 and the
  // style brings the new picture in. In reverse it falls from 100 to 0 and the style's
  // frames play backwards with the two pictures' roles exchanged: the old picture
  // retreats the way it would have come in and uncovers the new one, so a run ends on
  // the new picture either way. Style 0 is an instant change in both directions, and
  // styles above 127 show the old picture in both.
  FrameOutcome RenderRun(int style, int progress, int step, bool reverse, const Bitmap& oldImage,
                         const Bitmap& newImage, Bitmap& screen, Random& random, const FrameHooks& hooks = {},
                         FrameStart start = FrameStart::FromScratch);

 private:
  // What the last frame was and, for the parts of it that are not the old picture,
  // where they lie: the region of a region style, the rectangles a copy style wrote.
  struct LastFrame {
    const Bitmap* oldImage = nullptr;
    const Bitmap* newImage = nullptr;
    const Bitmap* screen = nullptr;
    int style = -1;
    int step = 0;
    Rect written[4];
    int writtenCount = 0;
    // Per extra copy: where it put the new picture onto its own place and nothing of
    // the frame drew over it afterwards (empty otherwise).
    Rect kept[3];
  };
  bool Follows(const LastFrame& last, int style, int step, const Bitmap& oldImage, const Bitmap& newImage,
               const Bitmap& screen) const;
  FrameOutcome RenderRectStyle(int style, int progress, int step, const Bitmap& oldImage,
                               const Bitmap& newImage, Bitmap& screen, const FrameHooks& hooks, bool follows);

  StretchCopier copier_;
  RegionStyleBuilder regionStyles_;
  Region region_;
  LastFrame last_;
  bool lastValid_ = false;
  Region lastRegion_;
};

}  // namespace dorix
