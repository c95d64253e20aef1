#pragma once

#include <cstdint>

namespace dorix {

enum AnimationPriority : uint8_t { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// Gives the calling thread the priority. Linux lets anyone lower a thread's priority
// but not raise it above normal without privileges; a refused raise leaves it normal.
void SetCurrentThreadPriority(AnimationPriority priority);

}  // namespace dorix
