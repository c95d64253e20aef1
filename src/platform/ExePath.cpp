#include "platform/ExePath.h"

#include <climits>
#include <cstdlib>

namespace dorix::platform {

std::string ExecutablePath() {
  char buf[PATH_MAX];
  if (realpath("/proc/self/exe", buf)) return buf;
  return {};
}

std::string SystemFolder() {
  std::string exe = ExecutablePath();
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

}  // namespace dorix::platform
