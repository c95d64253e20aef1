#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/Color.h"

namespace dorix::widgets {

// Colours as the settings keep them (base/Color.h). A value with a non-zero top byte
// is kept as it is but names no colour of ours.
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

}  // namespace dorix::widgets
