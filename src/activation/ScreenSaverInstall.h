#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "activation/XScreenSaverFile.h"

namespace dorix::activation {

// Making a program the desktop's screen saver, and undoing it: the one service the
// installer, the builder's "Default Screen Saver" and the Screen Saver panel share.
//
// The record of the active saver is system.INI's [boot] SCRNSAVE.EXE in the
// configuration folder, with registry.ini's [Control Panel\desktop] ScreenSaveActive
// ("1" once a saver is made active; ScreenSaveTimeOut and ScreenSaverIsSecure stay as the
// user has them). The idle watcher reads them and starts the saver after the idle time:
// making a saver active writes the watcher's autostart entry (WatcherAutostart.h); starting it
// for the running session is the caller's last step (StartWatcher), once all is written.
// It also points the menu's "Screen Saver" launcher (the panel) at the saver; when the
// saver is forgotten the launcher moves to the saver active then, or goes.
//
// Where XScreenSaver is the user's saver (~/.xscreensaver exists), the program also joins
// the programs: list and becomes XScreenSaver's one choice (mode: one, selected: its
// entry; XScreenSaverFile.h); the choice XScreenSaver had before is handed back to the
// caller to keep, so that undoing it can give that back, but only while the choice is
// still the program's: a choice the user made since stays.
//
// Every change is an atomic rewrite that keeps the rest of each file byte for byte. A
// refused write of system.INI or registry.ini throws IniWriteError ("Unable to write to
// %s") and leaves that file as it was; ~/.xscreensaver and the autostart entry are
// changed as far as they can be: when they cannot, the rest is done and the warning says
// why. An autostart entry of the user's own under the watcher's name is never replaced.

// $XDG_CONFIG_HOME/dorixsaver/system.INI
std::string SystemIniPath();
// $HOME/.xscreensaver
std::string XScreenSaverPath();

struct ActiveSaver {
  ActiveSaver(std::string program, std::string systemIniValue = {}, std::string watcher = {})
      : program(std::move(program)), systemIniValue(std::move(systemIniValue)), watcher(std::move(watcher)) {}
  std::string program;         // the saver
  std::string systemIniValue;  // the name system.INI gives it; the program's path when empty
  std::string watcher;         // the idle watcher the session starts it with; none when empty
};

struct SaverChanges {
  bool systemIni = false;
  bool xscreensaver = false;        // the programs: list gained (or lost) the program
  bool xscreensaverChoice = false;  // XScreenSaver's choice became the program's (or was given back)
  // What XScreenSaver had chosen before MakeActiveSaver made it the program.
  std::optional<XScreenSaverChoice> choiceBefore;
  bool autostart = false;  // the watcher's autostart entry was written (or removed)
  bool launcher = false;   // the menu's Screen Saver launcher was written (or repointed, or removed)
  std::string warning;     // what was left as it was, and why; empty when all went well
};

SaverChanges MakeActiveSaver(const ActiveSaver& saver);

// The program leaves the programs: list, and XScreenSaver's choice goes back to
// choiceBefore when it is still the program; SCRNSAVE.EXE goes when it still names the
// program (or systemIniValue, the name it was made active under). With no saver left
// active, the watcher's autostart entry goes too; the menu's launcher moves to the saver
// that is active, or goes with the last.
SaverChanges ForgetSaver(const std::string& program, const std::string& systemIniValue = {},
                         const std::optional<XScreenSaverChoice>& choiceBefore = {});

// With no saver left active once the program is forgotten, what making savers active
// wrote goes as well: the autostart entry (and its folder when that was made for it and
// is empty), ScreenSaveActive=1, an empty [boot] and a system.INI left empty. (The idle
// watcher sees the record name no saver and ends.)
//
// No screen saver (the panel's "(None)"): SCRNSAVE.EXE goes, ScreenSaveActive becomes
// "0", the autostart entry goes, and XScreenSaver's choice goes back to choiceBefore when
// it is still program, the saver that was active. The programs: list stays as it is.
SaverChanges MakeNoSaverActive(const std::string& program,
                               const std::optional<XScreenSaverChoice>& choiceBefore);

// XScreenSaver's own idle time and lock follow the panel's "Wait" and "Password
// protected", where XScreenSaver is the user's saver (~/.xscreensaver exists).
SaverChanges SetXScreenSaverWaitAndLock(uint32_t minutes, bool lock);

// The 8.3-style name the system settings use, numbered: blanks dropped, and a base name
// longer than eight characters cut so that "~number" makes it eight (My Photo Show.scr ->
// MyPhot~1.scr, MyPhot~2.scr, ...; Beach.scr unchanged whatever the number).
std::string ShortFileName(const std::string& name, int number = 1);

}  // namespace dorix::activation
