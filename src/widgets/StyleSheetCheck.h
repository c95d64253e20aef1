#pragma once

#include <string_view>

namespace dorix::widgets {

// Whether a skin file's text can be a style sheet at all: UTF-8 without NUL bytes, at
// least one rule, braces balanced and comments and strings closed. A file that fails
// is not applied, so a damaged skin cannot leave the program half styled.
bool IsUsableStyleSheet(std::string_view text);

}  // namespace dorix::widgets
