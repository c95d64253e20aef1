#pragma once

#include <string>

namespace dorix::platform {

// Making a program the desktop's screen saver, and undoing it. The record of the
// active saver is system.INI's [boot] SCRNSAVE.EXE in the configuration folder; where
// XScreenSaver is the user's saver (~/.xscreensaver exists) the program also joins
// the programs: list there, so it can be chosen and run. Every change is an atomic
// rewrite that keeps the rest of each file byte for byte; a refused write throws
// IniWriteError ("Unable to write to %s") and leaves the file as it was.

// $XDG_CONFIG_HOME/dorixsaver/system.INI
std::string SystemIniPath();
// $HOME/.xscreensaver
std::string XScreenSaverPath();

struct SaverChanges {
  bool systemIni = false;
  bool xscreensaver = false;  // the programs: list gained (or lost) the program
};

// SCRNSAVE.EXE := systemIniValue (the program's path when empty); the program joins
// the programs: list once, started with -root.
SaverChanges MakeActiveSaver(const std::string& program, const std::string& systemIniValue = {});
// The program leaves the programs: list; SCRNSAVE.EXE goes when it still names the
// program (or systemIniValue, the name it was made active under).
SaverChanges ForgetSaver(const std::string& program, const std::string& systemIniValue = {});

// The text of an .xscreensaver file with the program in (or out of) its programs:
// list, everything else as it was. Adding a program already listed changes nothing.
std::string WithXScreenSaverProgram(const std::string& text, const std::string& program);
std::string WithoutXScreenSaverProgram(const std::string& text, const std::string& program);

// The 8.3-style name the system settings use: blanks dropped and a base name longer
// than eight characters cut to six plus "~1" (My Photo Show.scr -> MyPhot~1.scr,
// Beach.scr unchanged).
std::string ShortFileName(const std::string& name);

}  // namespace dorix::platform
