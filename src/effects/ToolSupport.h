#pragma once

// What dorixtool's drawing commands (frame, picture) share: how their numbers are read
// and how their pictures are written.

#include <charconv>
#include <optional>
#include <string>

#include "base/Bitmap.h"

namespace dorix {

// The whole text as a number within lo..hi, or nothing.
template <typename T>
std::optional<T> ToolNumber(const std::string& text, T lo, T hi, int base = 10) {
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

// What dorixtool's drawing commands write: a PNG when the name ends in .png, a 24-bit
// BMP when it ends in .bmp (any case); never BMP bytes under another kind's name.
bool IsToolOutputName(const std::string& name);
// False when the name is of neither kind or the file cannot be written.
bool WriteToolOutput(const Bitmap& picture, const std::string& name);

}  // namespace dorix
