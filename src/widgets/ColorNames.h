#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace dorix::widgets {

// Colours as the settings keep them: 0x00BBGGRR. A value with a non-zero top byte is
// kept as it is but names no colour of ours.
struct NamedColor {
  const char* name;
  uint32_t value;
};

// The sixteen basic colours in the order the colour box lists them.
std::span<const NamedColor> StandardColors();
std::optional<std::string> ColorName(uint32_t value);
// The name when there is one, else "#RRGGBB" (or the raw value in hexadecimal when the
// top byte is set).
std::string ColorLabel(uint32_t value);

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
constexpr bool IsPlainColor(uint32_t c) {
  return (c >> 24) == 0;
}

}  // namespace dorix::widgets
