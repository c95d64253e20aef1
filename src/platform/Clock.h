#pragma once

#include <cstdint>

namespace dorix::platform {

// Milliseconds from a monotonic clock, truncated to 32 bits: take differences as
// uint32_t so that they stay right across the wrap.
uint32_t TickCount();
void SleepMs(uint32_t ms);

// The clock behind TickCount and SleepMs; tests put a fake one in to drive time.
struct ClockBackend {
  uint32_t (*tickCount)();
  void (*sleepMs)(uint32_t);
};
const ClockBackend& SystemClock();
void UseClock(const ClockBackend* backend);  // nullptr restores the system clock

}  // namespace dorix::platform
