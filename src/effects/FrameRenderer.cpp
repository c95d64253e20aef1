#include "effects/FrameRenderer.h"

#include <algorithm>
#include <cstring>

#include "effects/CrossFade.h"
#include "effects/Extents.h"
#include "effects/RectStyles.h"
#include "effects/RegionCompose.h"
#include "effects/Rotation.h"

namespace dorix {

namespace {

Rect Normalised(const Rect& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

void CopyWhole(Bitmap& to, const Bitmap& from) {
  std::memcpy(to.Data(), from.Data(), from.SizeInBytes());
}

// Copies from every pixel outside keep; rows wholly outside go in one move.
void CopyOutside(Bitmap& to, const Bitmap& from, const Rect& keep) {
  const size_t stride = from.Stride();
  const int H = from.Height();
  const size_t rowBytes = static_cast<size_t>(from.Width()) * 3;
  if (keep.isEmpty()) {
    CopyWhole(to, from);
    return;
  }
  std::memcpy(to.Data(), from.Data(), static_cast<size_t>(keep.top) * stride);
  const size_t l = static_cast<size_t>(keep.left) * 3, r = static_cast<size_t>(keep.right) * 3;
  for (int y = keep.top; y < keep.bottom; ++y) {
    std::memcpy(to.Row(y), from.Row(y), l);
    std::memcpy(to.Row(y) + r, from.Row(y) + r, rowBytes - r);
  }
  std::memcpy(to.Row(keep.bottom), from.Row(keep.bottom), static_cast<size_t>(H - keep.bottom) * stride);
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.isEmpty() || (outer.left <= inner.left && outer.top <= inner.top &&
                             inner.right <= outer.right && inner.bottom <= outer.bottom);
}

// The parts of r outside c: above and below it, then left and right of it between those.
int Subtract(const Rect& r, const Rect& c, Rect out[4]) {
  const Rect i = Intersect(r, c);
  if (i.isEmpty()) {
    out[0] = r;
    return 1;
  }
  const Rect pieces[4] = {{r.left, r.top, r.right, i.top},
                          {r.left, i.bottom, r.right, r.bottom},
                          {r.left, i.top, i.left, i.bottom},
                          {i.right, i.top, r.right, i.bottom}};
  int n = 0;
  for (const Rect& p : pieces)
    if (!p.isEmpty()) out[n++] = p;
  return n;
}

// Whether the rectangles together cover all of r.
bool CoveredBy(const Rect& r, const Rect* rects, int count) {
  if (r.isEmpty()) return true;
  if (count == 0) return false;
  Rect rest[4];
  const int n = Subtract(r, rects[0], rest);
  return std::all_of(rest, rest + n, [&](const Rect& p) { return CoveredBy(p, rects + 1, count - 1); });
}

}  // namespace

bool FrameRenderer::Follows(const LastFrame& last, int style, int step, const Bitmap& oldImage,
                            const Bitmap& newImage, const Bitmap& screen) const {
  return last.oldImage == &oldImage && last.newImage == &newImage && last.screen == &screen &&
         last.style == style && last.step == step;
}

FrameOutcome FrameRenderer::Render(int style, int progress, int step, const Bitmap& oldImage,
                                   const Bitmap& newImage, Bitmap& screen, Random& random,
                                   const FrameHooks& hooks, FrameStart start) {
  // Only a frame that records itself below can be followed.
  const bool couldFollow = start == FrameStart::AfterLastFrame && lastValid_;
  lastValid_ = false;
  const int W = newImage.Width(), H = newImage.Height();
  if (W <= 0 || H <= 0 || oldImage.Width() != W || oldImage.Height() != H || screen.Width() != W ||
      screen.Height() != H)
    return {};
  const bool follows = couldFollow && Follows(last_, style, step, oldImage, newImage, screen);
  auto record = [&] {
    last_.oldImage = &oldImage;
    last_.newImage = &newImage;
    last_.screen = &screen;
    last_.style = style;
    last_.step = step;
    lastValid_ = true;
  };
  const int p = std::clamp(progress, 0, 100);
  const Rect whole{0, 0, W, H};

  if (style < 0 || style > 127) {
    CopyWhole(screen, oldImage);
    return {};
  }
  if (style == 0) {
    CopyWhole(screen, newImage);
    return {true, whole, true};
  }
  if (IsRectStyle(style)) {
    const FrameOutcome out = RenderRectStyle(style, p, step, oldImage, newImage, screen, hooks, follows);
    if (last_.writtenCount >= 0) record();
    return out;
  }

  const FrameExtents e = ComputeExtents(W, H, p, step);
  if (IsRegionStyle(style)) {
    regionStyles_.Build(style, e, random, region_);
    if (p == 100) {
      CopyWhole(screen, newImage);
    } else if (p == 0) {
      CopyWhole(screen, oldImage);
    } else {
      if (follows) {
        // Only what the region gained since the last frame turns new, and only what
        // it lost turns old again; a steadily growing region loses nothing.
        UpdateThroughRegion(screen, oldImage, newImage, region_, lastRegion_);
      } else {
        // Each pixel written once, from whichever picture shows there.
        ComposeThroughRegion(screen, oldImage, newImage, region_);
      }
      std::swap(lastRegion_, region_);
      record();
    }
    return {true, whole, false};
  }

  // Pixel styles: computed straight from the two pictures.
  if (style == 118) {
    CrossFade(screen.Data(), oldImage.Data(), newImage.Data(), screen.SizeInBytes(), p);
  } else {
    Rotate(screen, oldImage, newImage, style, p);
  }
  if (p == 100) CopyWhole(screen, newImage);
  return {true, whole, false};
}

FrameOutcome FrameRenderer::RenderRun(int style, int progress, int step, bool reverse, const Bitmap& oldImage,
                                      const Bitmap& newImage, Bitmap& screen, Random& random,
                                      const FrameHooks& hooks, FrameStart start) {
  if (!reverse || style < 0 || style > 127)
    return Render(style, progress, step, oldImage, newImage, screen, random, hooks, start);
  const int p = std::clamp(progress, 0, 100);
  if (style == 0) return Render(style, 100 - p, step, oldImage, newImage, screen, random, hooks, start);
  return Render(style, p, step, newImage, oldImage, screen, random, hooks, start);
}

FrameOutcome FrameRenderer::RenderRectStyle(int style, int p, int step, const Bitmap& oldImage,
                                            const Bitmap& newImage, Bitmap& screen, const FrameHooks& hooks,
                                            bool follows) {
  const LastFrame before = last_;
  last_.writtenCount = -1;  // nothing to follow unless the frame below says where it drew
  const FrameExtents e = ComputeExtents(newImage.Width(), newImage.Height(), p, step);
  const RectStylePlan plan = PlanRectStyle(style, e);
  const PixelPlane out = PlaneOf(screen);
  const ConstPixelPlane in = PlaneOf(newImage);
  auto extras = [&](bool draw) {
    for (int i = 0; i < plan.extraCount; ++i) {
      if (draw) copier_.Copy(out, plan.extra[i].D, in, plan.extra[i].S);
      if (hooks.invalidate) hooks.invalidate(Normalised(plan.extra[i].D));
    }
  };

  if (p == 0) {
    CopyWhole(screen, oldImage);
    extras(true);
    if (p == 100) {
      CopyWhole(screen, newImage);
    } else if (p != 0) {
      copier_.Copy(out, plan.final.D, in, plan.final.S);
    }
  } else if (p == 100) {
    // The new picture covers whatever the extra copies would draw.
    extras(false);
    CopyWhole(screen, newImage);
  } else {
    // The old picture goes only where the final copy will not write. After a frame of
    // the same run whose copies all lie within this frame's, it is already there.
    const int w = screen.Width(), h = screen.Height();
    Rect written[4];
    int count = 0;
    for (int i = 0; i < plan.extraCount; ++i)
      written[count++] =
          copier_.Reach(w, h, plan.extra[i].D, newImage.Width(), newImage.Height(), plan.extra[i].S);
    const Rect reach = copier_.Reach(w, h, plan.final.D, newImage.Width(), newImage.Height(), plan.final.S);
    written[count++] = reach;
    const bool oldInPlace = follows && before.writtenCount >= 0 &&
                            std::all_of(before.written, before.written + before.writtenCount,
                                        [&](const Rect& drawn) { return CoveredBy(drawn, written, count); });
    if (!oldInPlace) CopyOutside(screen, oldImage, reach);
    for (int i = 0; i < plan.extraCount; ++i) {
      const PictureCopy& c = plan.extra[i];
      // A copy of the new picture onto its own place that only grew since the last
      // frame, where it still lies untouched, needs only what it gained.
      const Rect& kept = before.kept[i];
      const bool drawnOver = std::any_of(written, written + i, [&](const Rect& earlier) {
        return !Intersect(earlier, written[i]).isEmpty();
      });
      if (oldInPlace && c.D == c.S && !kept.isEmpty() && Inside(kept, written[i]) && !drawnOver) {
        Rect gained[4];
        const int n = Subtract(written[i], kept, gained);
        for (int k = 0; k < n; ++k) copier_.Copy(out, c.D, in, c.S, gained[k]);
      } else {
        copier_.Copy(out, c.D, in, c.S);
      }
      if (hooks.invalidate) hooks.invalidate(Normalised(c.D));
    }
    copier_.Copy(out, plan.final.D, in, plan.final.S);
    std::copy(written, written + count, last_.written);
    last_.writtenCount = count;
    // What each such copy leaves for the next frame: its place, unless a later copy of
    // this frame drew over part of it.
    for (int i = 0; i < plan.extraCount; ++i) {
      const bool overdrawn = std::any_of(written + i + 1, written + count, [&](const Rect& later) {
        return !Intersect(later, written[i]).isEmpty();
      });
      last_.kept[i] = plan.extra[i].D == plan.extra[i].S && !overdrawn ? written[i] : Rect{};
    }
  }
  return {true, Normalised(plan.final.D), false};
}

}  // namespace dorix
