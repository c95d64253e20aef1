/*
 * Decides where the program writes: in its own folder, or in the user's XDG configuration and
 * cache folders. WorkPlaceOf makes the choice by asking whether the program folder lies inside the
 * installed folder (which a test override can replace) and whether writing there is refused.
 * SettingsFolder and BuildWorkFolder follow that choice and make the user folder when they pick
 * it.
 */
#include "platform/ProgramFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace dorix::platform {

namespace {

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// $<variable>, else $HOME/<fallback>, with our own folder below it.
std::string XdgFolder(const char* variable, const char* fallback) {
  const char* xdg = std::getenv(variable);
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/" + fallback;
  }
  // With neither the variable nor HOME set, base is "/.config", which gives
  // "/.config/dorixsaver/".
  return WithSlash(base) + "dorixsaver/";
}

std::string& InstalledFolderOverride() {
  static std::string folder;
  return folder;
}

bool Inside(const std::string& folder, const std::string& parent) {
  const std::string f = WithSlash(folder);
  // A prefix test on the folder with a slash added: with parent "/usr/", both "/usr" and
  // "/usr/lib/x" count as inside, while "/usrlocal" does not. An empty installed folder matches
  // nothing.
  return !parent.empty() && f.compare(0, parent.size(), parent) == 0;
}

// Refused, not missing: a folder yet to be made is nobody's refusal.
bool Refused(const std::string& folder) {
  if (access(folder.c_str(), W_OK) == 0) return false;
  // errno is read only after access has failed; ENOENT and other errors give false.
  return errno == EACCES || errno == EROFS || errno == EPERM;
}

}  // namespace

std::string ConfigFolder() {
  return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string CacheFolder() {
  return XdgFolder("XDG_CACHE_HOME", ".cache");
}

std::string InstalledFolder() {
  if (!InstalledFolderOverride().empty()) return InstalledFolderOverride();
  return WithSlash(DORIX_INSTALLED_FOLDER);
}

void UseInstalledFolder(const std::string& folder) {
  InstalledFolderOverride() = WithSlash(folder);
}

WorkPlace WorkPlaceOf(const std::string& programFolder) {
  // Root may write into an installed program's folder, but it is the package's, and
  // what the program left there would outlive the package's removal.
  if (Inside(programFolder, InstalledFolder()) || Refused(programFolder)) return WorkPlace::UserFolders;
  return WorkPlace::BesideProgram;
}

bool MakeFolders(const std::string& folder, unsigned mode) {
  // Each prefix that ends before a '/', and then the whole path, is made in turn. For "/a/b" that
  // is "/a" and then "/a/b". mkdir failures, such as a folder that already exists, are ignored;
  // only the final stat decides the result.
  for (size_t i = 1; i <= folder.size(); ++i)
    if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), mode);
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string SettingsFolder(const std::string& programFolder) {
  if (WorkPlaceOf(programFolder) == WorkPlace::BesideProgram) return programFolder;
  std::string folder = ConfigFolder();
  MakeFolders(folder, 0700);
  return folder;
}

std::string BuildWorkFolder(const std::string& programFolder, const std::string& compileDir) {
  if (WorkPlaceOf(programFolder) == WorkPlace::BesideProgram) return compileDir;
  std::string folder = CacheFolder() + "Compile/";
  MakeFolders(folder, 0700);
  return folder;
}

std::string DefaultInstallFolder(const std::string& programFolder) {
  return WithSlash(programFolder);
}

}  // namespace dorix::platform
