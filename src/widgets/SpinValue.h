#pragma once

#include <cstdint>
#include <string_view>

namespace dorix::widgets {

// The value a spin edit holding text stands for: a whole decimal number (blanks around
// it allowed) kept within min..max; anything else, an overflow included, is min.
int32_t SpinValue(std::string_view text, int32_t min, int32_t max);

}  // namespace dorix::widgets
