#include "effects/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dorix {

void SetCurrentThreadPriority(AnimationPriority priority) {
  static constexpr int kNice[] = {19, 10, 5, 0, -5, -10, -15};
  if (priority == tpNormal || priority > tpTimeCritical) return;
  // A thread's nice value is its own on Linux, set through its thread id.
  const id_t tid = static_cast<id_t>(syscall(SYS_gettid));
  (void)setpriority(PRIO_PROCESS, tid, kNice[priority]);
}

}  // namespace dorix
