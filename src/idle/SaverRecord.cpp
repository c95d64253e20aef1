/*
 * Reads the screen-saver settings from two INI files. The system file's boot section gives the
 * saver program. The registry file's desktop section says whether the saver is on, its timeout and
 * whether it is secure, and the timeout is clamped to the allowed range.
 */
#include "idle/SaverRecord.h"

#include <algorithm>

#include "platform/IniFile.h"
#include "platform/Module.h"

namespace dorix::idle {

namespace {

const char kDesktop[] = "Control Panel\\desktop";

}  // namespace

SaverRecord ReadSaverRecord(const std::string& systemIniPath, const std::string& registryPath,
                            const std::string& systemFolder) {
  SaverRecord record;
  const IniFile system(systemIniPath);
  std::string saver = system.ReadString("boot", "SCRNSAVE.EXE", "");
  // A relative name is placed in systemFolder, with a slash added between them when needed; e.g.
  // "x.scr" with "/sys" gives "/sys/x.scr". An absolute path is kept as it is.
  if (!saver.empty() && saver.front() != '/') {
    std::string folder = systemFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    saver = folder + saver;
  }
  record.saver = saver;

  const IniFile registry(registryPath);
  record.active = registry.ReadInteger(kDesktop, "ScreenSaveActive", 1) != 0;
  const int32_t timeout = registry.ReadInteger(kDesktop, "ScreenSaveTimeOut", kDefaultTimeoutSeconds);
  // The clamp is done in int64_t, so a negative or very large value maps to the shortest or
  // longest timeout before the unsigned cast.
  record.timeoutSeconds =
      static_cast<uint32_t>(std::clamp<int64_t>(timeout, kShortestTimeoutSeconds, kLongestTimeoutSeconds));
  record.secure = registry.ReadInteger(kDesktop, "ScreenSaverIsSecure", 0) != 0;
  return record;
}

uint32_t SaverRecord::TimeoutMs() const {
  // Clamped again here, however timeoutSeconds was set; the 64-bit product keeps seconds times
  // 1000 from wrapping before the cast.
  const uint64_t ms =
      uint64_t{std::clamp(timeoutSeconds, kShortestTimeoutSeconds, kLongestTimeoutSeconds)} * 1000;
  return static_cast<uint32_t>(ms);
}

std::string FindSaverFile(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // Splits after the last slash and looks the file name up in that folder without regard to case;
  // a path without a slash gives an empty string.
  return platform::FindFileIgnoringCase(path.substr(0, slash + 1), path.substr(slash + 1));
}

}  // namespace dorix::idle
