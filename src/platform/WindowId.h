#pragma once

#include <cstdint>

namespace dorix {

// A window handed to us on the command line or by a host: an X11 window id, 0 for none. The password modules'
// C entry points take it as this integer too.
using WindowId = uint64_t;

}  // namespace dorix
