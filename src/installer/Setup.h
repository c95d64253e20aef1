#pragma once

#include <functional>
#include <string>
#include <vector>

#include "installer/Places.h"

namespace dorix::installer {

// The installation an installer carries, and its removal.
//
// Install lays the payload's files into the places, writes the registry values and
// INI entries, makes the saver the active one, creates the launchers and the
// uninstaller ({app}/unins000.exe) and records all it laid down in {app}/uninstall.ini.
// Before it writes anything it refuses a payload holding links, absolute or ".."
// paths, and checks that every program's shared libraries resolve here (ldd); when
// some do not, it names them with the Debian packages that hold them and installs
// nothing. Installing the same saver again upgrades it in place: what the earlier
// installation laid down and this one does not is removed.
//
// Uninstall removes what the record lists (files flagged uninsneveruninstall never are
// listed), the registry keys flagged uninsdeletekey, the launchers and the saver's
// place in XScreenSaver's list; folders go only when empty, so files the user added
// stay. Running it again does nothing.

enum SetupStatus : int {
  kSetupDone = 0,
  kSetupFailed = 1,       // a write failed part way
  kLibrariesMissing = 2,  // nothing installed
  kPayloadRefused = 3,    // nothing installed
};

using Say = std::function<void(const std::string&)>;

int Install(const std::string& payloadDir, const std::string& setupProgram, Places places, const Say& say);
int Uninstall(const std::string& appDir, Places places, const Say& say);

// What the record in {app} holds.
struct Manifest {
  std::vector<std::string> files;    // removed on uninstall
  std::vector<std::string> folders;  // created by installing; removed when empty
  std::vector<std::string> registryKeys;
  std::string saver;           // the program made the active saver
  std::string systemIniValue;  // the name it was made active under

  static Manifest Read(const std::string& path);
  void Write(const std::string& path) const;  // throws IniWriteError
};

}  // namespace dorix::installer
