#pragma once

// Where the program writes for its own use.
//
// The program's own folder holds its read-only parts: the effect catalogue, the look,
// the platform modules, and Compile/ with the installer compiler. Where that folder is
// the user's to write (a build tree, a saver installed into the home folder) the
// program keeps its working files beside itself, as it always has. Where it is not (the
// installed package under /usr, or any folder this user may not write) the program
// writes nothing there: its settings file goes into the user's configuration folder and
// a build's work files into the user's cache folder, while the read-only parts are
// still read from the program's folder.
//
// This is the one place that makes that choice; callers ask for the folder they need.

#include <string>

namespace dorix::platform {

// $XDG_CONFIG_HOME/dorixsaver/ (default ~/.config/dorixsaver/), ending in '/'.
std::string ConfigFolder();
// $XDG_CACHE_HOME/dorixsaver/ (default ~/.cache/dorixsaver/), ending in '/'.
std::string CacheFolder();

enum class WorkPlace {
  BesideProgram,  // the program's folder is the user's to write
  UserFolders,    // it is not: the user's configuration and cache folders instead
};

// UserFolders when programFolder lies in the folder the program is installed into, or
// when this user is refused writing there; BesideProgram otherwise (a folder that does
// not exist refuses nothing).
WorkPlace WorkPlaceOf(const std::string& programFolder);

// The folder of the settings files of a program lying in programFolder: that folder,
// or ConfigFolder() (made, 0700, when missing). Ends in '/'.
std::string SettingsFolder(const std::string& programFolder);
// The folder of a build's work files (the script, the new saver's settings file, the
// readme): compileDir itself, or a folder of this user's own under CacheFolder() (made,
// 0700, when missing). Ends in '/' unless compileDir does not.
std::string BuildWorkFolder(const std::string& programFolder, const std::string& compileDir);
// The installation folder when the registry names none: the program's own folder,
// where Compile/ and sample/ lie beside it (the package's, or a build tree started
// from any working folder).
std::string DefaultInstallFolder(const std::string& programFolder);

// The folder the program is installed into, fixed when it is built (ending in '/').
std::string InstalledFolder();
// Tests stand a scratch folder in for it; empty restores the built-in one.
void UseInstalledFolder(const std::string& folder);

// Makes folder and the folders above it that are missing, new ones with mode; true
// when folder is then there.
bool MakeFolders(const std::string& folder, unsigned mode);

}  // namespace dorix::platform
