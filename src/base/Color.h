#pragma once

#include <cstdint>

namespace dorix {

// Colours as the settings keep them: 0x00BBGGRR. The top byte is no part of the colour.

constexpr uint32_t ColorRef(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16);
}
constexpr uint8_t RedOf(uint32_t c) {
  return static_cast<uint8_t>(c);
}
constexpr uint8_t GreenOf(uint32_t c) {
  return static_cast<uint8_t>(c >> 8);
}
constexpr uint8_t BlueOf(uint32_t c) {
  return static_cast<uint8_t>(c >> 16);
}
// False when the top byte is set (a palette index or a system colour where the value
// came from), which names no colour of ours.
constexpr bool IsPlainColor(uint32_t c) {
  return (c >> 24) == 0;
}

}  // namespace dorix
