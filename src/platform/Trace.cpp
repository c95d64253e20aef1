/*
 * Prints timing marks on standard error, measured from the process's start as the kernel recorded
 * it, so time spent before main counts too. Tracing tests the environment only once; TraceMark
 * reads /proc/self/stat on its first traced call.
 */
#include "platform/Trace.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace dorix::platform {

namespace {

// The process's start in CLOCK_BOOTTIME milliseconds, from /proc/self/stat.
double ProcessStartMs() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may itself hold spaces or ')', so the fields are taken after
  // the last ')'; close + 2 skips ") ".
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // After the command come state (3rd field) ... starttime is the 22nd field.
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  // Stays 0 when the field cannot be parsed, and the marks then count from boot.
  unsigned long long ticks = 0;
  fields >> ticks;
  // starttime is in clock ticks since boot: 250000 ticks at 100 per second gives 2,500,000 ms.
  return static_cast<double>(ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

bool Tracing() {
  static const bool on = std::getenv("DORIX_TRACE") != nullptr;
  return on;
}

void TraceMark(const char* what) {
  if (!Tracing()) return;
  static const double start = ProcessStartMs();
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  // Both sides are CLOCK_BOOTTIME milliseconds, so the difference is the time since the process
  // started.
  const double ms = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6 - start;
  std::fprintf(stderr, "dorix-trace %s %.1f\n", what, ms);
}

}  // namespace dorix::platform
