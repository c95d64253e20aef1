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

}  // namespace

FrameOutcome FrameRenderer::Render(int style, int progress, int step, const Bitmap& oldImage,
                                   const Bitmap& newImage, Bitmap& screen, Random& random,
                                   const FrameHooks& hooks) {
  const int W = newImage.Width(), H = newImage.Height();
  if (W <= 0 || H <= 0 || oldImage.Width() != W || oldImage.Height() != H || screen.Width() != W ||
      screen.Height() != H)
    return {};
  const int p = std::clamp(progress, 0, 100);
  const Rect whole{0, 0, W, H};
  auto oldThenHook = [&] {
    CopyWhole(screen, oldImage);
    if (hooks.beforeNewFrame) hooks.beforeNewFrame(screen);
  };

  if (style < 0 || style > 127) {
    oldThenHook();
    return {};
  }
  if (style == 0) {
    oldThenHook();
    if (hooks.customDraw) {
      hooks.customDraw(newImage, screen);
      if (p == 100) CopyWhole(screen, newImage);
      return {true, whole, false};
    }
    CopyWhole(screen, newImage);
    return {true, whole, true};
  }
  if (IsRectStyle(style)) return RenderRectStyle(style, p, step, oldImage, newImage, screen, hooks);

  const FrameExtents e = ComputeExtents(W, H, p, step);
  const bool hook = static_cast<bool>(hooks.beforeNewFrame);
  if (IsRegionStyle(style)) {
    regionStyles_.Build(style, e, random, region_);
    if (p == 100 && !hook) {
      CopyWhole(screen, newImage);
    } else if (hook || p == 0 || p == 100) {
      oldThenHook();
      if (p == 100) {
        CopyWhole(screen, newImage);
      } else if (p != 0) {
        DrawThroughRegion(screen, newImage, region_);
      }
    } else {
      // Each pixel written once, from whichever picture shows there.
      ComposeThroughRegion(screen, oldImage, newImage, region_);
    }
    return {true, whole, false};
  }

  // Pixel styles: computed straight from the two pictures unless a handler wants the
  // old one on screen first.
  if (style == 118) {
    if (hook) {
      oldThenHook();
      CrossFadeInPlace(screen.Data(), newImage.Data(), screen.SizeInBytes(), p);
    } else {
      CrossFade(screen.Data(), oldImage.Data(), newImage.Data(), screen.SizeInBytes(), p);
    }
  } else {
    if (hook) {
      oldThenHook();
      Rotate(screen, nullptr, newImage, style, p);
    } else {
      Rotate(screen, &oldImage, newImage, style, p);
    }
  }
  if (p == 100) CopyWhole(screen, newImage);
  return {true, whole, false};
}

FrameOutcome FrameRenderer::RenderRun(int style, int progress, int step, bool reverse, const Bitmap& oldImage,
                                      const Bitmap& newImage, Bitmap& screen, Random& random,
                                      const FrameHooks& hooks) {
  if (!reverse || style < 0 || style > 127)
    return Render(style, progress, step, oldImage, newImage, screen, random, hooks);
  const int p = std::clamp(progress, 0, 100);
  if (style == 0) return Render(style, 100 - p, step, oldImage, newImage, screen, random, hooks);
  return Render(style, p, step, newImage, oldImage, screen, random, hooks);
}

FrameOutcome FrameRenderer::RenderRectStyle(int style, int p, int step, const Bitmap& oldImage,
                                            const Bitmap& newImage, Bitmap& screen, const FrameHooks& hooks) {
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

  if (hooks.beforeNewFrame || p == 0) {
    CopyWhole(screen, oldImage);
    if (hooks.beforeNewFrame) hooks.beforeNewFrame(screen);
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
    // The old picture goes only where the final copy will not write.
    const Rect reach = copier_.Reach(screen.Width(), screen.Height(), plan.final.D, newImage.Width(),
                                     newImage.Height(), plan.final.S);
    CopyOutside(screen, oldImage, reach);
    extras(true);
    copier_.Copy(out, plan.final.D, in, plan.final.S);
  }
  return {true, Normalised(plan.final.D), false};
}

}  // namespace dorix
