#include "installer/Setup.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "base/FileName.h"
#include "installer/Compiler.h"
#include "installer/Launcher.h"
#include "installer/Libraries.h"
#include "installer/Payload.h"
#include "installer/SetupScript.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/ScreenSaverInstall.h"

namespace dorix::installer {

namespace fs = std::filesystem;

namespace {

// Setup's folders are written without the trailing '/'.
std::string FolderOf(const std::string& path) {
  const std::string folder = FolderPart(path);
  return folder.empty() ? std::string(".") : folder.substr(0, folder.size() - 1);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The sections of the record, one list each, keys numbered from 1.
struct ManifestList {
  const char* section;
  std::vector<std::string> Manifest::*list;
};
const ManifestList kManifestLists[] = {
    {"Files", &Manifest::files}, {"Folders", &Manifest::folders}, {"RegistryKeys", &Manifest::registryKeys}};
const char kSaverSection[] = "Saver";

}  // namespace

Manifest Manifest::Read(const std::string& path) {
  Manifest m;
  IniFile ini(path);
  for (const auto& l : kManifestLists)
    for (const auto& [key, value] : ini.ReadSectionValues(l.section)) (m.*l.list).push_back(value);
  m.saver = ini.ReadString(kSaverSection, "Program", "");
  m.systemIniValue = ini.ReadString(kSaverSection, "SystemIni", "");
  return m;
}

void Manifest::Write(const std::string& path) const {
  // Written whole beside the old record, then put in its place.
  const std::string fresh = path + ".new";
  unlink(fresh.c_str());
  {
    IniFile ini(fresh);
    IniFile::Batch batch(ini);
    for (const auto& l : kManifestLists) {
      int n = 0;
      for (const auto& v : this->*l.list) ini.WriteString(l.section, std::to_string(++n), v);
    }
    if (!saver.empty()) {
      ini.WriteString(kSaverSection, "Program", saver);
      ini.WriteString(kSaverSection, "SystemIni", systemIniValue);
    }
    batch.Commit();
  }
  if (rename(fresh.c_str(), path.c_str()) != 0) {
    unlink(fresh.c_str());
    throw IniWriteError(path);
  }
}

namespace {

// Creates the folder and any missing parents, remembering each one it made.
bool MakeFolders(const std::string& folder, std::vector<std::string>& created) {
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i != folder.size() && folder[i] != '/') continue;
    const std::string part = folder.substr(0, i);
    if (mkdir(part.c_str(), 0755) == 0) {
      created.push_back(part);
    } else if (errno != EEXIST) {
      return false;
    }
  }
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies beside the destination and renames over it: a link found there is replaced,
// never followed, and a failed copy leaves the old file.
void InstallFile(const std::string& from, const std::string& to, mode_t mode) {
  const std::string partial = to + ".dorix-new";
  std::error_code ec;
  fs::remove(partial, ec);
  if (!fs::copy_file(from, partial, ec) || chmod(partial.c_str(), mode) != 0 ||
      rename(partial.c_str(), to.c_str()) != 0) {
    fs::remove(partial, ec);
    throw IniWriteError(to);
  }
}

void WriteText(const std::string& path, const std::string& text, mode_t mode) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(path.c_str());
  WriteFileAtomically(path, text, mode);
  chmod(path.c_str(), mode);
}

// The payload holds plain files and folders only, and every Source stays inside it.
std::string RefusalOf(const std::string& payloadDir, const SetupScript& script) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(payloadDir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const auto status = it->symlink_status(ec);
    if (fs::is_symlink(status)) return "the payload holds a link: " + it->path().string();
    if (!fs::is_regular_file(status) && !fs::is_directory(status))
      return "the payload holds something other than a file: " + it->path().string();
  }
  if (ec) return "the payload cannot be read: " + ec.message();
  for (const FileEntry& f : script.files) {
    const std::string& s = f.source;
    const bool climbs =
        s == ".." || s.starts_with("../") || s.find("/../") != std::string::npos || s.ends_with("/..");
    if (s.empty() || s.starts_with("/") || climbs || !s.starts_with(std::string(payload::kFiles) + "/"))
      return "line " + std::to_string(f.line) + " takes a file from outside the payload: " + s;
    if (!fs::is_regular_file(fs::symlink_status(payloadDir + "/" + s, ec)))
      return "line " + std::to_string(f.line) + " names a file the payload lacks: " + s;
  }
  return {};
}

struct FilePlan {
  std::string from;
  std::string to;
  bool neverUninstall;
  bool readme;
};

struct LauncherPlan {
  std::string path;
  std::string name;
  std::string target;
};

// Files the other installed savers' records list: a module in {sys} that two savers
// carry (mpegdll.dll) stays until the last of them goes.
std::set<std::string> FilesOfOtherSavers(const Places& places, const std::string& appDir) {
  std::set<std::string> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(places.Folder(Place::Pf), ec)) {
    const std::string dir = entry.path().string();
    const std::string record = dir + "/" + kManifestName;
    if (dir == appDir || !Exists(record)) continue;
    for (const auto& f : Manifest::Read(record).files) files.insert(f);
  }
  return files;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

int Install(const std::string& payloadDir, const std::string& setupProgram, Places places, const Say& say) {
  SetupScript script;
  try {
    std::ifstream in(payloadDir + "/" + payload::kScript, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) throw ScriptError(0, "the payload has no script");
    script = ParseSetupScript(text.str());
  } catch (const ScriptError& e) {
    say(std::string("Refused: ") + e.what());
    return kPayloadRefused;
  }
  if (const std::string refusal = RefusalOf(payloadDir, script); !refusal.empty()) {
    say("Refused: " + refusal);
    return kPayloadRefused;
  }

  // Plan everything, inside the places, before anything is written.
  std::vector<FilePlan> files;
  std::vector<LauncherPlan> launchers;
  std::string appDir;
  try {
    places.Set(Place::App, places.Expand(script.defaultDirName));
    if (!script.defaultGroupName.empty())
      places.Set(Place::Group, places.Folder(Place::Group) + "/" + places.Expand(script.defaultGroupName));
    appDir = places.Folder(Place::App);
    for (const FileEntry& f : script.files) {
      const std::string name = f.destName.empty() ? FileNamePart(f.source) : places.Expand(f.destName);
      const std::string to = places.Expand(f.destDir) + "/" + name;
      if (!places.Contains(to))
        throw std::invalid_argument("line " + std::to_string(f.line) + " writes outside: " + to);
      files.push_back({payloadDir + "/" + f.source, fs::path(to).lexically_normal().string(),
                       f.neverUninstall, f.isReadme});
    }
    for (const IconEntry& i : script.icons) {
      const std::string path = places.Expand(i.name) + ".desktop";
      const std::string target = places.Expand(i.filename);
      if (!places.Contains(path) || !places.Contains(target))
        throw std::invalid_argument("line " + std::to_string(i.line) + " points outside: " + path);
      launchers.push_back({path, FileNamePart(places.Expand(i.name)), target});
    }
    for (const IniEntry& e : script.ini)
      if (!places.Contains(places.Expand(e.filename)))
        throw std::invalid_argument("line " + std::to_string(e.line) + " writes outside: " + e.filename);
  } catch (const std::invalid_argument& e) {
    say(std::string("Refused: ") + e.what());
    return kPayloadRefused;
  }

  // Every program must start here: name what is missing and install nothing.
  IniFile packages(payloadDir + "/" + payload::kPackages);
  std::set<std::string> missing;
  for (const auto& f : files)
    if (IsElf(f.from))
      for (const auto& lib : LinkedLibraries(f.from))
        if (lib.path.empty()) missing.insert(lib.soname);
  if (!missing.empty()) {
    say("Cannot install " + script.appName + ": shared libraries it needs are missing on this machine:");
    std::set<std::string> wanted;
    for (const auto& soname : missing) {
      const std::string package = packages.ReadString(payload::kPackagesSection, soname, "");
      say("  " + soname +
          (package.empty() ? " (no Debian package known)" : " (Debian package " + package + ")"));
      if (!package.empty()) wanted.insert(package);
    }
    if (!wanted.empty()) {
      std::string command = "  sudo apt-get install";
      for (const auto& p : wanted) command += " " + p;
      say("Install them and run this installer again:");
      say(command);
    }
    say("Nothing was installed.");
    return kLibrariesMissing;
  }

  const std::string manifestPath = appDir + "/" + kManifestName;
  const Manifest old = Exists(manifestPath) ? Manifest::Read(manifestPath) : Manifest{};
  if (Exists(manifestPath)) say("Upgrading " + script.appName + " in " + appDir);
  Manifest now;
  now.folders = old.folders;
  std::set<std::string> laid;  // every path this installation owns, kept or not on uninstall
  auto own = [&](const std::string& path, bool removable) {
    laid.insert(path);
    if (removable) now.files.push_back(path);
  };

  try {
    if (!MakeFolders(appDir, now.folders)) throw IniWriteError(appDir);
    for (const auto& f : files) {
      if (!MakeFolders(FolderOf(f.to), now.folders)) throw IniWriteError(FolderOf(f.to));
      struct stat st {};
      stat(f.from.c_str(), &st);
      InstallFile(f.from, f.to, st.st_mode & 0777);
      own(f.to, !f.neverUninstall);
      say("Installed " + f.to);
      if (f.readme) say("Readme: " + f.to);
    }
    const std::string uninstaller = appDir + "/" + kUninstallerName;
    InstallFile(setupProgram, uninstaller, 0755);
    own(uninstaller, true);
    say("Uninstaller " + uninstaller);

    for (const RegistryEntry& r : script.registry) {
      const std::string key = places.Expand(r.subkey);
      const std::string value = places.Expand(r.valueData);
      registry::WriteString(key, places.Expand(r.valueName), value);
      if (r.deleteKeyOnUninstall) now.registryKeys.push_back(key);
      say("Registry [" + key + "] " + (r.valueName.empty() ? "@" : r.valueName) + " = " + value);
    }

    for (const IniEntry& e : script.ini) {
      const std::string file = places.Expand(e.filename);
      const std::string section = places.Expand(e.section);
      const std::string key = places.Expand(e.key);
      const std::string value = places.Expand(e.value);
      const bool activeSaver = file == platform::SystemIniPath() &&
                               strcasecmp(section.c_str(), "boot") == 0 &&
                               strcasecmp(key.c_str(), "SCRNSAVE.EXE") == 0;
      if (!activeSaver) {
        if (!MakeFolders(FolderOf(file), now.folders)) throw IniWriteError(file);
        IniFile(file).WriteString(section, key, value);
        say("Set [" + section + "] " + key + " = " + value + " in " + file);
        continue;
      }
      // The short name the system settings carry stands for an installed saver: a link
      // of that name makes it a name the saver can be started under.
      std::string program = value;
      if (!laid.count(value)) {
        for (const auto& f : files)
          if (FolderOf(f.to) == FolderOf(value) &&
              Lower(platform::ShortFileName(FileNamePart(f.to))) == Lower(FileNamePart(value)))
            program = f.to;
        if (program != value) {
          struct stat st {};
          if (lstat(value.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) {
            unlink(value.c_str());
            if (symlink(FileNamePart(program).c_str(), value.c_str()) == 0) own(value, true);
          }
        }
      }
      const auto changes = platform::MakeActiveSaver(program, value);
      now.saver = program;
      now.systemIniValue = value;
      say("Active screen saver: " + value);
      if (changes.xscreensaver) say("Added to XScreenSaver's programs: " + program);
    }

    for (const auto& l : launchers) {
      if (!MakeFolders(FolderOf(l.path), now.folders)) throw IniWriteError(l.path);
      // The script names the program's own files in its own spelling ({app}\readme.txt for the
      // Readme.txt laid down): such names are found ignoring case.
      const std::string found = FindIgnoringCase(l.target);
      const std::string target = found.empty() ? l.target : found;
      const bool runs = access(target.c_str(), X_OK) == 0;
      WriteText(l.path, DesktopEntry(l.name, target, runs), 0755);
      own(l.path, true);
      say("Launcher " + l.path);
    }

    // An upgrade drops what the earlier installation had and this one has not.
    const std::set<std::string> shared = FilesOfOtherSavers(places, appDir);
    for (const auto& f : old.files)
      if (!laid.count(f) && !shared.count(f) && places.Contains(f) && unlink(f.c_str()) == 0)
        say("Removed " + f);
    for (const auto& k : old.registryKeys)
      if (std::find(now.registryKeys.begin(), now.registryKeys.end(), k) == now.registryKeys.end())
        registry::DeleteKey(k);
    if (!old.saver.empty() && old.saver != now.saver) platform::ForgetSaver(old.saver, old.systemIniValue);

    now.Write(manifestPath);
  } catch (const std::exception& e) {
    say(std::string("Installation failed: ") + e.what());
    // What is laid down so far stays recorded, so the uninstaller can take it away.
    try {
      for (const auto& f : old.files)
        if (!laid.count(f)) now.files.push_back(f);
      now.Write(manifestPath);
    } catch (...) {
    }
    return kSetupFailed;
  }
  say(script.appName + " is installed.");
  return kSetupDone;
}

int Uninstall(const std::string& appDir, Places places, const Say& say) {
  const std::string manifestPath = appDir + "/" + kManifestName;
  if (!Exists(manifestPath)) {
    say("Nothing to uninstall in " + appDir);
    return kSetupDone;
  }
  const Manifest m = Manifest::Read(manifestPath);
  places.Set(Place::App, appDir);
  int status = kSetupDone;
  try {
    if (!m.saver.empty()) {
      const auto changes = platform::ForgetSaver(m.saver, m.systemIniValue);
      if (changes.systemIni) say("No longer the active screen saver: " + m.saver);
      if (changes.xscreensaver) say("Removed from XScreenSaver's programs: " + m.saver);
    }
    for (const auto& k : m.registryKeys) {
      registry::DeleteKey(k);
      say("Registry key removed: " + k);
    }
  } catch (const std::exception& e) {
    say(std::string("Uninstall: ") + e.what());
    status = kSetupFailed;
  }
  const std::set<std::string> shared = FilesOfOtherSavers(places, appDir);
  for (const auto& f : m.files) {
    if (!places.Contains(f)) {
      say("Left alone (outside this installation's places): " + f);
      continue;
    }
    if (shared.count(f)) {
      say("Kept (another saver uses it): " + f);
      continue;
    }
    if (unlink(f.c_str()) == 0) say("Removed " + f);
  }
  std::vector<std::string> folders = m.folders;
  std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  unlink(manifestPath.c_str());
  for (const auto& d : folders)
    if (places.Contains(d) || d == appDir) rmdir(d.c_str());  // only when empty: the user's files stay
  rmdir(appDir.c_str());
  if (Exists(appDir)) say("Kept " + appDir + ": it holds files that were not installed");
  say("Uninstalled.");
  return status;
}

}  // namespace dorix::installer
