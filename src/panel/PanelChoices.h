#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "activation/ScreenSaverInstall.h"
#include "activation/WatcherAutostart.h"
#include "idle/SaverRecord.h"

namespace dorix::panel {

// The Screen Saver panel's choices, without a window: which savers it offers, what the
// record says now, and what Apply writes. The panel's window only shows these values and
// hands them back.

inline constexpr char kNoSaverName[] = "(None)";

// One line of the drop-down.
struct SaverChoice {
  std::string name;     // as shown: the file's name without ".scr"; "(None)"
  std::string program;  // the saver's file; empty for "(None)"
  bool operator==(const SaverChoice&) const = default;
};

// "(None)" first, then the savers the system folder holds (its *.scr files, the ending in
// any case, by name ignoring case; a link there is the short name of another saver and is
// left out), then the active saver when it lies elsewhere (a builder made the default).
std::vector<SaverChoice> SaverChoices(const std::string& systemFolder, const std::string& activeProgram);

// The line of the choices that starts the same file as program; 0 ("(None)") for none.
size_t ChoiceIndex(const std::vector<SaverChoice>& choices, const std::string& program);

// What the panel shows and Apply writes.
struct PanelValues {
  std::string program;        // the chosen saver; empty for "(None)"
  uint32_t waitMinutes = 10;  // "Wait: N minutes"
  bool secure = false;        // "Password protected"
  bool operator==(const PanelValues&) const = default;
};

// The spin's range: whole minutes, as the record's seconds allow.
inline constexpr uint32_t kShortestWaitMinutes = 1;
inline constexpr uint32_t kLongestWaitMinutes = idle::kLongestTimeoutSeconds / 60;
// The seconds the record holds, in whole minutes (rounded, within the spin's range).
uint32_t WaitMinutes(uint32_t seconds);

// The values the record holds now: system.INI's saver (when ScreenSaveActive is not 0 and
// its file is there) and registry.ini's [Control Panel\desktop] values.
PanelValues ReadPanelValues(const std::string& systemFolder);

// What the panel says beside "Password protected" when this session cannot lock (and
// why); empty when it can: XScreenSaver locks where its daemon runs for the user, else
// logind must answer for a session of the user's.
std::string LockNote();

struct Applied {
  activation::SaverChanges changes;
  std::optional<activation::WatcherStart> watcher;  // when it was started
};

// Writes the values: the saver made active (or none, giving back XScreenSaver's choice
// that the saver which was active kept in its installation's record), the wait (its
// seconds left as they are while the minutes read the same as shown, so that a time
// that is no whole minute survives an Apply) and the password flag, both also as
// XScreenSaver's timeout: and lock: where it is the user's saver; then starts the idle
// watcher for the session: the one beside the chosen saver, else fallbackWatcher.
// shown are the values read when the panel opened (or last applied). Throws IniWriteError
// when system.INI or registry.ini cannot be written.
Applied ApplyPanelValues(const PanelValues& values, const PanelValues& shown,
                         const std::string& fallbackWatcher);

}  // namespace dorix::panel
