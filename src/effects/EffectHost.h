#pragma once

#include <cstdint>

#include "base/Bitmap.h"
#include "base/Geometry.h"

namespace dorix {

// What the transition engine needs from the control it runs on: the window system's
// part (invalidating, repainting, the caption, pumping messages, waking the main
// thread) and the control's events.
class EffectHost {
 public:
  virtual ~EffectHost() = default;

  virtual bool Painting() const = 0;
  virtual bool Destroying() const = 0;
  // area in picture coordinates.
  virtual void InvalidateArea(const Rect& area) = 0;
  virtual void RepaintNow() = 0;
  virtual void DrawCaption() = 0;
  // Handles pending messages of the calling thread, waiting up to maxWaitMs for one
  // to arrive when none is pending.
  virtual void PumpMessages(uint32_t maxWaitMs) = 0;
  // From any thread: have the main thread call EffectEngine::ServeWorkers soon.
  virtual void WakeMainThread() = 0;

  // 0x00BBGGRR; what a resized Screen shows before a frame is drawn on it.
  virtual uint32_t BackgroundColor() const { return 0; }
  virtual void ProgressChanged() {}
  virtual void Completed() {}
};

}  // namespace dorix
