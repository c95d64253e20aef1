/*
 * SystemFolder returns the folder set with UseSystemFolder when it is not empty. Otherwise it
 * returns the resolved executable's folder with its trailing slash, or "./" when no path could be
 * resolved.
 */
#include "platform/ExePath.h"

#include <climits>
#include <cstdlib>

namespace dorix::platform {

std::string ExecutablePath() {
  char buf[PATH_MAX];
  if (realpath("/proc/self/exe", buf)) return buf;
  return {};
}

namespace {
std::string& SystemFolderOverride() {
  static std::string folder;
  return folder;
}
}  // namespace

void UseSystemFolder(const std::string& folder) {
  // Adds a missing trailing slash, so both sources end in '/'.
  SystemFolderOverride() = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string SystemFolder() {
  if (!SystemFolderOverride().empty()) return SystemFolderOverride();
  std::string exe = ExecutablePath();
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

}  // namespace dorix::platform
