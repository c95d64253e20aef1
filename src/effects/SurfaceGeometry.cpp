/*
 * Rectangle arithmetic for placing a picture in a control: where it sits unstretched, the
 * proportion-keeping fit used for fine stretching, how a picture area maps into control
 * coordinates, and the padded canvas a new picture is framed on. The functions share no state;
 * PictureAreaInControl calls FitRect when fine stretching.
 */
#include "effects/SurfaceGeometry.h"

#include <algorithm>
#include <cstdint>

namespace dorix {

Rect PictureRect(int width, int height, bool center, int clientWidth, int clientHeight) {
  const Rect r{0, 0, width, height};
  if (!center) return r;
  // A 1000-wide picture in an 800-wide client is offset by (800 - 1000) / 2 = -100.
  return r.offset((clientWidth - width) / 2, (clientHeight - height) / 2);
}

Rect FitRect(const Rect& picture, const Rect& target) {
  const int pw = picture.width(), ph = picture.height(), tw = target.width(), th = target.height();
  if (pw <= 0 || ph <= 0) return target;
  int w, h;
  // th / ph > tw / pw, compared without rounding.
  if (static_cast<int64_t>(th) * pw > static_cast<int64_t>(tw) * ph) {
    w = tw;
    // A 400x300 picture in an 800x800 target takes the full width, gets h = 600 and is centred at
    // top 100.
    h = MulDiv(ph, tw, pw);
  } else {
    w = MulDiv(pw, th, ph);
    h = th;
  }
  const int left = target.left + (tw - w) / 2, top = target.top + (th - h) / 2;
  return {left, top, left + w, top + h};
}

Rect PictureAreaInControl(const Rect& area, bool stretch, bool stretchFine, bool center,
                          const Rect& pictureRect, int clientWidth, int clientHeight) {
  if (stretch) {
    const Rect client{0, 0, clientWidth, clientHeight};
    const Rect d = stretchFine ? FitRect(pictureRect, client) : client;
    const int pw = pictureRect.width(), ph = pictureRect.height();
    // An empty picture maps to an empty rectangle rather than a division by zero.
    if (pw <= 0 || ph <= 0) return {};
    return {d.left + MulDiv(area.left, d.width(), pw), d.top + MulDiv(area.top, d.height(), ph),
            d.left + MulDiv(area.right, d.width(), pw), d.top + MulDiv(area.bottom, d.height(), ph)};
  }
  Rect r = area;
  if (center) r = r.offset(pictureRect.left, pictureRect.top);
  return Intersect(r, pictureRect);
}

BorderPlan PlanBorder(int width, int height, int targetWidth, int targetHeight, bool padToClient) {
  BorderPlan plan;
  plan.image = {0, 0, width, height};
  plan.needed = padToClient || width < targetWidth || height < targetHeight;
  if (!plan.needed) return plan;
  plan.canvasWidth = std::max(width, targetWidth) + 3;
  plan.canvasHeight = std::max(height, targetHeight) + 3;
  // Width 100 against a target of 200 gives a canvas 203 wide and x = 103 / 2 + 1 = 52.
  const int x = (plan.canvasWidth - width) / 2 + 1, y = (plan.canvasHeight - height) / 2 + 1;
  plan.image = {x, y, x + width, y + height};
  return plan;
}

}  // namespace dorix
