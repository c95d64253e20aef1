/*
 * Turns spin-edit text into a value: WholeNumber parses a trimmed whole number, SpinValue clamps
 * it to the range or falls back to min, and SpinCorrection words why the text does not stand for
 * itself.
 */
#include "widgets/SpinValue.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "base/Text.h"

namespace dorix::widgets {

namespace {

// The whole number text holds, if it holds one that fits.
std::optional<int32_t> WholeNumber(std::string_view whole) {
  const std::string trimmed = Trim(whole);
  std::string_view text = trimmed;
  // Only one leading plus is dropped: "+7" reads as 7, "++7" as no number.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Leftover text or a value past int32_t, such as "2147483648", gives no number.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

int32_t SpinValue(std::string_view text, int32_t min, int32_t max) {
  const std::optional<int32_t> value = WholeNumber(text);
  // With max below min the range is min alone: min 5, max 3 turns 9 into 5.
  return value ? std::clamp(*value, min, std::max(min, max)) : min;
}

std::string SpinCorrection(std::string_view text, int32_t min, int32_t max) {
  const std::string counts = ": it counts as " + std::to_string(SpinValue(text, min, max)) + ".";
  const std::string shown = Trim(text);
  const std::optional<int32_t> value = WholeNumber(text);
  if (shown.empty()) return "The field is empty" + counts;
  if (!value)
    return "\"" + shown + "\" is not a whole number from " + std::to_string(min) + " to " +
           std::to_string(max) + counts;
  if (*value > max)
    return shown + " is more than " + std::to_string(max) + ", the largest value here" + counts;
  if (*value < min)
    return shown + " is less than " + std::to_string(min) + ", the smallest value here" + counts;
  return {};
}

}  // namespace dorix::widgets
