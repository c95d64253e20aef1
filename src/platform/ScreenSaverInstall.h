#pragma once

#include <string>

#include "platform/XScreenSaverFile.h"

namespace dorix::platform {

// Making a program the desktop's screen saver, and undoing it. The record of the
// active saver is system.INI's [boot] SCRNSAVE.EXE in the configuration folder; where
// XScreenSaver is the user's saver (~/.xscreensaver exists) the program also joins
// the programs: list there, so it can be chosen and run (XScreenSaverFile.h). Every
// change is an atomic rewrite that keeps the rest of each file byte for byte. A refused
// write of system.INI throws IniWriteError ("Unable to write to %s") and leaves the file
// as it was; ~/.xscreensaver is the user's own and changed as far as it can be: when it
// cannot, the rest is done and the warning says why.

// $XDG_CONFIG_HOME/dorixsaver/system.INI
std::string SystemIniPath();
// $HOME/.xscreensaver
std::string XScreenSaverPath();

struct SaverChanges {
  bool systemIni = false;
  bool xscreensaver = false;  // the programs: list gained (or lost) the program
  std::string warning;        // why ~/.xscreensaver was left as it was; empty when all went well
};

// SCRNSAVE.EXE := systemIniValue (the program's path when empty); the program joins
// the programs: list once, started with -root.
SaverChanges MakeActiveSaver(const std::string& program, const std::string& systemIniValue = {});
// The program leaves the programs: list; SCRNSAVE.EXE goes when it still names the
// program (or systemIniValue, the name it was made active under).
SaverChanges ForgetSaver(const std::string& program, const std::string& systemIniValue = {});

// The 8.3-style name the system settings use, numbered: blanks dropped, and a base name
// longer than eight characters cut so that "~number" makes it eight (My Photo Show.scr ->
// MyPhot~1.scr, MyPhot~2.scr, ...; Beach.scr unchanged whatever the number).
std::string ShortFileName(const std::string& name, int number = 1);

}  // namespace dorix::platform
