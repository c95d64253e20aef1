#pragma once

namespace dorix {

// The progress one frame later: down by step towards 0 in reverse, else up by step
// (values above 100 are taken as 100 by the surface).
int NextProgress(int progress, int step, bool reverse);

// Whether a run has reached its end: 0 in reverse, 100 otherwise.
constexpr bool RunIsDone(int progress, bool reverse) {
  return reverse ? progress == 0 : progress == 100;
}

}  // namespace dorix
