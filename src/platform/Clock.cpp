/*
 * TickCount and SleepMs call through an atomic pointer to the current backend, which starts as the
 * system clock. The system clock reads CLOCK_MONOTONIC and sleeps with nanosleep, and
 * UseClock(nullptr) switches back to it.
 */
#include "platform/Clock.h"

#include <time.h>

#include <atomic>
#include <cerrno>

namespace dorix::platform {

namespace {

uint32_t MonotonicTick() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void NanoSleep(uint32_t ms) {
  timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // On a signal, nanosleep writes the time still left into req, so each retry sleeps only the
  // rest.
  while (nanosleep(&req, &req) != 0 && errno == EINTR) {
  }
}

const ClockBackend kSystem{MonotonicTick, NanoSleep};
std::atomic<const ClockBackend*> current{&kSystem};

}  // namespace

const ClockBackend& SystemClock() {
  return kSystem;
}
void UseClock(const ClockBackend* backend) {
  current.store(backend ? backend : &kSystem);
}
uint32_t TickCount() {
  return current.load()->tickCount();
}
void SleepMs(uint32_t ms) {
  current.load()->sleepMs(ms);
}

}  // namespace dorix::platform
