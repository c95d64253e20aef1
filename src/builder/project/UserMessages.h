#pragma once

// What the builder's window tells its user in words, made without a window so that the
// wording can be read and tested on its own.

#include <string>
#include <vector>

namespace dorix::builder {

// The files an add or a drop left out: each path on a line of its own with the reason a
// project file cannot keep it.
std::string RefusedFilesMessage(const std::vector<std::string>& refused);

// A picture of the list whose thumbnail could not be made: the file named, and whether
// it is gone or no picture the show can read.
std::string UnreadablePictureMessage(const std::string& path);

// What "Default Screen Saver" did.
struct DefaultSaverOutcome {
  std::string program;           // the program made the screen saver
  std::string systemIni;         // the file that names it
  std::string xscreensaverFile;  // ~/.xscreensaver
  bool xscreensaverExists = false;
  bool xscreensaverChanged = false;  // the program joined its programs: list
};
std::string DefaultSaverMessage(const DefaultSaverOutcome& outcome);

}  // namespace dorix::builder
