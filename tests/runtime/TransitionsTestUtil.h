#pragma once

#include <vector>

#include "runtime/Settings.h"

namespace dorix::test {

// The effect numbers a set leaves out, ascending.
inline std::vector<int> Disabled(const TransitionSet& set) {
  std::vector<int> off;
  for (int i = 0; i < 128; ++i)
    if (!set.test(static_cast<size_t>(i))) off.push_back(i);
  return off;
}

}  // namespace dorix::test
