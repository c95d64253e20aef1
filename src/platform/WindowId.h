#pragma once

#include <cstdint>

namespace dorix {

// A window of the window system where the design passed window handles: an X11 window
// id, 0 for none. The password modules' C entry points take it as this integer too.
using WindowId = uint64_t;

}  // namespace dorix
