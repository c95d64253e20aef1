#pragma once

#include <cstdint>
#include <string>

namespace dorix::idle {

// What the watcher reads from the record of the active screen saver: system.INI's
// [boot] SCRNSAVE.EXE, and registry.ini's [Control Panel\desktop] ScreenSaveActive,
// ScreenSaveTimeOut (seconds) and ScreenSaverIsSecure.
struct SaverRecord {
  std::string saver;  // the program to start with /s; empty when no saver is active
  bool active = true;
  uint32_t timeoutSeconds = 600;
  bool secure = false;

  bool Enabled() const { return active && !saver.empty(); }
  // The idle time in milliseconds, as the idle sources are armed.
  uint32_t TimeoutMs() const;
  bool operator==(const SaverRecord&) const = default;
};

constexpr uint32_t kDefaultTimeoutSeconds = 600;
// Shorter times than this are taken as this: a saver that comes on while the user
// reaches for the mouse is no use to anyone.
constexpr uint32_t kShortestTimeoutSeconds = 5;
// Longer times than this are taken as this: the Screen Saver panel's longest wait, 9999
// minutes. Far from the 49 days that milliseconds in 32 bits hold.
constexpr uint32_t kLongestTimeoutSeconds = 9999 * 60;

// Missing files and keys read as their defaults: no saver, active, 600 s, not secure.
// ScreenSaveActive is off only when it reads as 0; a timeout that is no number is 600 s,
// one out of range the nearest end of it.
// A relative SCRNSAVE.EXE is taken in systemFolder, the installed savers' folder.
SaverRecord ReadSaverRecord(const std::string& systemIniPath, const std::string& registryPath,
                            const std::string& systemFolder);

// The saver's file as it is on disk now: the path itself, else a file of that name
// in the same folder ignoring case; empty when there is none.
std::string FindSaverFile(const std::string& path);

}  // namespace dorix::idle
