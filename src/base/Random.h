#pragma once

#include <cstdint>

namespace dorix {

// The show's uniform integer generator. Every show, driver and playlist owns one,
// so two shows never disturb each other's sequence and a fixed seed replays a run.
class Random {
 public:
  explicit Random(uint64_t seed = 0x9e3779b97f4a7c15ULL) { Seed(seed); }

  void Seed(uint64_t seed);
  void SeedFromClock();

  // Uniform in 0..n-1; 0 when n <= 0.
  int operator()(int n);

 private:
  uint64_t Next();
  uint64_t state_ = 0;
};

}  // namespace dorix
