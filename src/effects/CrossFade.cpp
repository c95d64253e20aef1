#include "effects/CrossFade.h"

namespace dorix {

namespace {

// Both products stay below 2^16 and the divisor is a constant, so the compiler turns
// the divisions into 16-bit multiply-highs across whole vectors.
inline uint8_t Mix(uint16_t a, uint16_t b, uint16_t keep, uint16_t take) {
  return static_cast<uint8_t>(static_cast<uint16_t>(a * keep) / 100 + static_cast<uint16_t>(b * take) / 100);
}

}  // namespace

// Twice the bytes per instruction where the processor has the wider vectors.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void CrossFade(
    uint8_t* __restrict out, const uint8_t* __restrict a, const uint8_t* __restrict b, size_t n, int p) {
  const uint16_t take = static_cast<uint16_t>(p), keep = static_cast<uint16_t>(100 - p);
  for (size_t i = 0; i < n; ++i) out[i] = Mix(a[i], b[i], keep, take);
}

}  // namespace dorix
