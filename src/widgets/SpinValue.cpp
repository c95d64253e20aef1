#include "widgets/SpinValue.h"

#include <algorithm>
#include <charconv>

namespace dorix::widgets {

int32_t SpinValue(std::string_view text, int32_t min, int32_t max) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return min;
  return std::clamp(value, min, std::max(min, max));
}

}  // namespace dorix::widgets
