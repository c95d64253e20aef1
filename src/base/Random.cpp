#include "base/Random.h"

#include <chrono>

namespace dorix {

void Random::Seed(uint64_t seed) {
  state_ = seed;
}

void Random::SeedFromClock() {
  Seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
       static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

// splitmix64: tiny, fast, and good enough for picking slides and jittering edges.
uint64_t Random::Next() {
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

int Random::operator()(int n) {
  if (n <= 0) return 0;
  // Multiply-shift keeps the draw uniform enough for n far below 2^32.
  return static_cast<int>(((Next() >> 32) * static_cast<uint64_t>(n)) >> 32);
}

}  // namespace dorix
