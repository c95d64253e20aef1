#pragma once

#include <string>
#include <string_view>

namespace dorix {

// The blanks of a line in the program's text files (INI files, installer scripts, ldd's
// report): space and tab.
inline constexpr std::string_view kBlanks = " \t";
// What isspace takes for white space in the C locale, line breaks included.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// text without the characters of blanks at its edges; empty when it holds nothing else.
std::string Trim(std::string_view text, std::string_view blanks = kBlanks);

}  // namespace dorix
