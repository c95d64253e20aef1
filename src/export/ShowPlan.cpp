/*
 * Turns the show's settings and the requested export length into a ShowPlan. Transition steps and
 * their duration come from the speed preset, then a slide count and a length in ms, then a frame
 * count rounded up.
 */
#include "export/ShowPlan.h"

#include <cmath>
#include <stdexcept>

namespace dorix {

namespace {

bool AnyEffect(const TransitionSet& enabled) {
  // Bit 0 is left out, since effect 0 alone means no effect.
  for (size_t i = 1; i <= 127; ++i)
    if (enabled.test(i)) return true;
  return false;
}

}  // namespace

ShowPlan PlanShow(const SaverSetting& s, const ExportLength& length, int pictures, int fps) {
  ShowPlan plan;
  plan.fps = fps;
  const SlideTiming timing = TimingOf(s.ImageInterval, s.EffectSpeed);
  // A speed outside the presets leaves the engine's own step and delay.
  if (timing.speed) {
    plan.step = timing.speed->Step;
    plan.delayMs = timing.speed->Delay;
  }
  // Effect 0 (no effect enabled) is an instant change: one frame.
  plan.transitionSteps = AnyEffect(s.EnabledTransitions) ? (100 + plan.step - 1) / plan.step : 1;
  plan.transitionMs = static_cast<int64_t>(plan.transitionSteps - 1) * plan.delayMs;
  plan.intervalMs = timing.intervalMs;

  const bool still = plan.intervalMs <= 0;
  const int64_t slot = plan.transitionMs + (still ? kStillHoldMs : plan.intervalMs);
  switch (length.kind) {
    case ExportLength::EveryPicture:
    case ExportLength::Slides: {
      const double wanted = length.kind == ExportLength::Slides ? length.value : pictures;
      if (!(wanted >= 1)) throw std::invalid_argument("the video needs at least one slide");
      plan.slides = still ? 1 : static_cast<int>(wanted);
      plan.lengthMs = kFirstSlideMs + plan.slides * slot;
      break;
    }
    // With a 5000 ms slot and a length of kFirstSlideMs + 10000, 9999 / 5000 + 1 gives 2 slides. A
    // third slide would start exactly at the end, so it is not counted.
    case ExportLength::Seconds: {
      if (!(length.value > 0)) throw std::invalid_argument("the video needs a length above 0 seconds");
      plan.lengthMs = std::llround(length.value * 1000.0);
      if (plan.lengthMs < 1) plan.lengthMs = 1;
      // Every slide that starts before the end.
      plan.slides = plan.lengthMs <= kFirstSlideMs
                        ? 0
                        : (still ? 1 : static_cast<int>((plan.lengthMs - kFirstSlideMs - 1) / slot + 1));
      break;
    }
  }
  // The count rounds up: 10010 ms at 30 fps gives 301 frames.
  plan.videoFrames = (plan.lengthMs * fps + 999) / 1000;
  return plan;
}

}  // namespace dorix
