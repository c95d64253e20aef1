/*
 * Cuts characters of a given set from both ends of a string view into a new string.
 */
#include "base/Text.h"

namespace dorix {

std::string Trim(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

}  // namespace dorix
