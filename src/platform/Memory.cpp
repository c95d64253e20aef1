#include "platform/Memory.h"

#include <malloc.h>

namespace dorix::platform {

void ReturnLargeBuffersAtOnce() {
  // A fixed threshold also turns the library's own adjustment of it off: every block
  // of 1 MB or more is a mapping of its own, returned when it is freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

}  // namespace dorix::platform
