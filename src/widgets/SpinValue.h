#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dorix::widgets {

// The value a spin edit holding text stands for: a whole decimal number (blanks around
// it allowed) kept within min..max; anything else, an overflow included, is min.
int32_t SpinValue(std::string_view text, int32_t min, int32_t max);

// What the user is told when text does not stand for itself: why, and the value it
// counts as ("15 is more than 10, the largest value here: it counts as 10."); empty
// for a whole number within min..max.
std::string SpinCorrection(std::string_view text, int32_t min, int32_t max);

}  // namespace dorix::widgets
