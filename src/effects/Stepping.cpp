/*
 * Advances progress one frame: floored at 0 in reverse, capped at 200 forward.
 */
#include "effects/Stepping.h"

#include <algorithm>

namespace dorix {

int NextProgress(int progress, int step, bool reverse) {
  if (reverse) return progress < step ? 0 : progress - step;
  return std::min(progress + step, 200);
}

}  // namespace dorix
