/*
 * Keeps the sixteen basic colours in a fixed table and turns a value into its name or a
 * hexadecimal label. A name is found only by an exact match against the table, so a value with any
 * bit outside the table's entries gets no name.
 */
#include "widgets/ColorNames.h"

#include <array>
#include <cstdio>

namespace dorix::widgets {

namespace {

constexpr std::array<NamedColor, 16> kStandard{{
    {"Black", ColorRef(0x00, 0x00, 0x00)},
    {"Maroon", ColorRef(0x80, 0x00, 0x00)},
    {"Green", ColorRef(0x00, 0x80, 0x00)},
    {"Olive", ColorRef(0x80, 0x80, 0x00)},
    {"Navy", ColorRef(0x00, 0x00, 0x80)},
    {"Purple", ColorRef(0x80, 0x00, 0x80)},
    {"Teal", ColorRef(0x00, 0x80, 0x80)},
    {"Gray", ColorRef(0x80, 0x80, 0x80)},
    {"Silver", ColorRef(0xC0, 0xC0, 0xC0)},
    {"Red", ColorRef(0xFF, 0x00, 0x00)},
    {"Lime", ColorRef(0x00, 0xFF, 0x00)},
    {"Yellow", ColorRef(0xFF, 0xFF, 0x00)},
    {"Blue", ColorRef(0x00, 0x00, 0xFF)},
    {"Fuchsia", ColorRef(0xFF, 0x00, 0xFF)},
    {"Aqua", ColorRef(0x00, 0xFF, 0xFF)},
    {"White", ColorRef(0xFF, 0xFF, 0xFF)},
}};

}  // namespace

std::span<const NamedColor> StandardColors() {
  return kStandard;
}

std::optional<std::string> ColorName(uint32_t value) {
  for (const NamedColor& c : kStandard)
    if (c.value == value) return c.name;
  return std::nullopt;
}

std::string ColorLabel(uint32_t value) {
  if (auto name = ColorName(value)) return *name;
  // Sixteen bytes hold either form: "#RRGGBB" needs 8 with its terminator, "0x%08X" needs 11.
  char text[16];
  if (IsPlainColor(value))
    std::snprintf(text, sizeof text, "#%02X%02X%02X", RedOf(value), GreenOf(value), BlueOf(value));
  else
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

}  // namespace dorix::widgets
