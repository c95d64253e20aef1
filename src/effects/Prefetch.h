#pragma once

#include <cstddef>
#include <cstdint>

namespace dorix {

// Asks for the cache line at base + offset, which may lie outside any buffer (asking
// never faults). Written as an instruction of its own: GCC takes a loop of nothing but
// prefetch builtins for one without effects and drops it.
inline void Prefetch(const void* base, ptrdiff_t offset) {
  const auto* p =
      reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(base) + static_cast<uintptr_t>(offset));
  asm volatile("prefetcht0 %0" : : "m"(*p));
}

}  // namespace dorix
