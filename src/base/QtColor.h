#pragma once

// For the Qt libraries above the base: this header needs Qt Gui, the base library
// itself does not.
#include <QColor>

#include "base/Color.h"

namespace dorix {

inline QColor ColorFromBGR(uint32_t c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

inline uint32_t BGRFromColor(const QColor& c) {
  return ColorRef(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                  static_cast<uint8_t>(c.blue()));
}

}  // namespace dorix
