#pragma once

// The timing of a show as a video: when each slide starts, how long its transition
// runs and how long the video lasts. The slide sequence's own timing (SlideTiming),
// with the show's clock replaced by the plan: the first slide comes when the show's
// does, a transition of n steps holds each of its frames for the speed's Delay, and
// the next slide follows the interval after a transition ends.

#include <cstdint>

#include "effects/EffectEngine.h"
#include "export/ExportJob.h"
#include "runtime/Settings.h"
#include "show/SlideSequence.h"

namespace dorix {

inline constexpr int kFirstSlideMs = SlideTiming::kFirstSlideMs;
// A show whose interval is 0 never leaves its first picture; the video holds it this
// long after its transition.
inline constexpr int kStillHoldMs = 3000;

struct ShowPlan {
  int step = kDefaultStep;      // progress per transition frame
  int delayMs = kDefaultDelay;  // how long each transition frame shows
  int transitionSteps = 25;     // frames of one transition
  int64_t transitionMs = 0;     // from a slide's first frame to its last
  int64_t intervalMs = 0;       // from a transition's end to the next slide; <= 0: no next slide
  int slides = 0;
  int64_t lengthMs = 0;
  int fps = 30;
  int64_t videoFrames = 0;

  // When slide i (from 0) starts, in ms from the start of the show.
  int64_t SlideStartMs(int i) const { return kFirstSlideMs + i * (transitionMs + intervalMs); }
  // Time of video frame j in ms (fractional at most frame rates).
  double FrameTimeMs(int64_t j) const { return static_cast<double>(j) * 1000.0 / fps; }
};

// pictures: how many pictures the show has (the default length shows each once).
// Throws std::invalid_argument for a length that is not positive.
ShowPlan PlanShow(const SaverSetting& setting, const ExportLength& length, int pictures, int fps);

}  // namespace dorix
