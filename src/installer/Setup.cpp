#include "installer/Setup.h"

#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "base/FileName.h"
#include "installer/Compiler.h"
#include "installer/Launcher.h"
#include "installer/Libraries.h"
#include "installer/Payload.h"
#include "installer/SetupScript.h"
#include "platform/IdleWatcher.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/ScreenSaverInstall.h"

namespace dorix::installer {

namespace fs = std::filesystem;

namespace {

// Setup's folders are written without the trailing '/'.
std::string FolderOf(const std::string& path) {
  std::string folder = FolderPart(path);
  if (folder == "/") return folder;
  return folder.empty() ? std::string(".") : folder.substr(0, folder.size() - 1);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sections of the record, one list each, keys numbered from 1.
struct ManifestList {
  const char* section;
  std::vector<std::string> Manifest::*list;
};
const ManifestList kManifestLists[] = {
    {"Files", &Manifest::files}, {"Folders", &Manifest::folders}, {"RegistryKeys", &Manifest::registryKeys}};
const char kSaverSection[] = "Saver";
const char kSetupSection[] = "Setup";
const char kDesktopKey[] = "Control Panel\\desktop";
const char kScreenSaveActive[] = "ScreenSaveActive";
// XScreenSaver's earlier choice: the section is there when one was kept; a key missing
// from it is a line the file did not have.
const char kChoiceSection[] = "XScreenSaver";
const char kChoiceKept[] = "Kept";
const char kChoiceMode[] = "Mode";
const char kChoiceSelected[] = "Selected";
const char kChoiceEntry[] = "SelectedEntry";

}  // namespace

Manifest Manifest::Read(const std::string& path) {
  Manifest m;
  IniFile ini(path);
  for (const auto& l : kManifestLists)
    for (const auto& [key, value] : ini.ReadSectionValues(l.section)) (m.*l.list).push_back(value);
  m.appName = ini.ReadString(kSetupSection, "AppName", "");
  m.saver = ini.ReadString(kSaverSection, "Program", "");
  m.systemIniValue = ini.ReadString(kSaverSection, "SystemIni", "");
  if (ini.SectionExists(kChoiceSection)) {
    platform::XScreenSaverChoice before;
    before.mode = ini.Value(kChoiceSection, kChoiceMode);
    before.selected = ini.Value(kChoiceSection, kChoiceSelected);
    before.selectedEntry = ini.ReadString(kChoiceSection, kChoiceEntry, "");
    m.xscreensaverBefore = before;
  }
  return m;
}

void Manifest::Write(const std::string& path) const {
  // Written whole beside the old record, then put in its place.
  const std::string fresh = path + ".new";
  unlink(fresh.c_str());
  {
    IniFile ini(fresh);
    IniFile::Batch batch(ini);
    if (!appName.empty()) ini.WriteString(kSetupSection, "AppName", appName);
    for (const auto& l : kManifestLists) {
      int n = 0;
      for (const auto& v : this->*l.list) ini.WriteString(l.section, std::to_string(++n), v);
    }
    if (!saver.empty()) {
      ini.WriteString(kSaverSection, "Program", saver);
      ini.WriteString(kSaverSection, "SystemIni", systemIniValue);
    }
    if (xscreensaverBefore) {
      ini.WriteString(kChoiceSection, kChoiceKept, "1");
      if (xscreensaverBefore->mode) ini.WriteString(kChoiceSection, kChoiceMode, *xscreensaverBefore->mode);
      if (xscreensaverBefore->selected)
        ini.WriteString(kChoiceSection, kChoiceSelected, *xscreensaverBefore->selected);
      if (!xscreensaverBefore->selectedEntry.empty())
        ini.WriteString(kChoiceSection, kChoiceEntry, xscreensaverBefore->selectedEntry);
    }
    batch.Commit();
  }
  if (rename(fresh.c_str(), path.c_str()) != 0) {
    unlink(fresh.c_str());
    throw IniWriteError(path);
  }
}

std::string HomeRefusal(const std::string& home) {
  struct stat st {};
  if (home.empty()) return "HOME is not set: there is nowhere to install to.";
  if (stat(home.c_str(), &st) != 0) return {};  // made as the running user's
  if (!S_ISDIR(st.st_mode)) return "HOME (" + home + ") is no folder: there is nowhere to install to.";
  if (st.st_uid == geteuid()) return {};
  auto user = [](uid_t uid) {
    const passwd* pw = getpwuid(uid);
    return (pw ? std::string(pw->pw_name) + " " : std::string()) + "(uid " + std::to_string(uid) + ")";
  };
  return "HOME (" + home + ") belongs to " + user(st.st_uid) + ", but this runs as " + user(geteuid()) +
         ": what it wrote there would not be that user's. Run it as that user (without sudo).";
}

namespace {

// The folders that making `folder` would create, outermost first.
std::vector<std::string> MissingFolders(const std::string& folder) {
  std::vector<std::string> missing;
  for (std::string f = folder; !f.empty() && f != "/" && !Exists(f); f = FolderOf(f)) missing.push_back(f);
  std::reverse(missing.begin(), missing.end());
  return missing;
}

// Creates the folder and any missing parents, remembering each one it made.
bool MakeFolders(const std::string& folder, std::vector<std::string>& created) {
  for (const auto& f : MissingFolders(folder)) {
    if (mkdir(f.c_str(), 0755) == 0)
      created.push_back(f);
    else if (errno != EEXIST)
      return false;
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

// A program (an ELF object or a script) is installed runnable; anything else is data.
bool IsProgram(const std::string& path) {
  if (IsElf(path)) return true;
  std::ifstream in(path, std::ios::binary);
  char start[2] = {};
  in.read(start, 2);
  return in.gcount() == 2 && start[0] == '#' && start[1] == '!';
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
    if (!fs::is_regular_file(fs::symlink_status(fs::path(payloadDir) / s, ec)))
      return "line " + std::to_string(f.line) + " names a file the payload lacks: " + s;
  }
  return {};
}

// The entry of folder whose name matches name ignoring case, or empty.
std::string EntryIgnoringCase(const std::string& folder, const std::string& name) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (SameIgnoringCase(entry.path().filename().string(), name)) return entry.path().filename().string();
  return {};
}

// --- The plan: everything an installation will do, decided before anything is written.

struct FilePlan {
  std::string from;
  std::string to;
  mode_t mode;
  bool neverUninstall;
  bool readme;
};

struct LauncherPlan {
  std::string path;
  std::string name;
  std::string target;
  std::vector<std::string> arguments;
};

struct RegistryPlan {
  std::string key, name, value;
  bool deleteKey;
};

struct IniPlan {
  std::string file, section, key, value;
};

struct SaverPlan {
  std::string program;         // the saver made active
  std::string systemIniValue;  // the name system.INI gives it
  std::string link;            // a short name to lay down as a link to the program, or empty
};

struct InstallPlan {
  std::string appName;
  std::string appDir;
  std::vector<FilePlan> files;
  std::vector<LauncherPlan> launchers;
  std::vector<RegistryPlan> registry;
  std::vector<IniPlan> ini;
  std::optional<SaverPlan> saver;

  std::string Uninstaller() const { return appDir + "/" + kUninstallerName; }
  std::string Record() const { return appDir + "/" + kManifestName; }
  // What the record lists for removal once all is laid down.
  std::vector<std::string> Removable() const {
    std::vector<std::string> out;
    for (const auto& f : files)
      if (!f.neverUninstall) out.push_back(f.to);
    out.push_back(Uninstaller());
    if (saver && !saver->link.empty()) out.push_back(saver->link);
    for (const auto& l : launchers) out.push_back(l.path);
    return out;
  }
  std::vector<std::string> Folders() const {
    std::vector<std::string> folders = {appDir};
    for (const auto& f : files) folders.push_back(FolderOf(f.to));
    for (const auto& l : launchers) folders.push_back(FolderOf(l.path));
    return folders;
  }
  std::vector<std::string> DeletedKeys() const {
    std::vector<std::string> keys;
    for (const auto& r : registry)
      if (r.deleteKey &&
          std::none_of(keys.begin(), keys.end(), [&](const auto& k) { return SameIgnoringCase(k, r.key); }))
        keys.push_back(r.key);
    return keys;
  }
};

[[noreturn]] void Refuse(int line, const std::string& what) {
  throw std::invalid_argument("line " + std::to_string(line) + " " + what);
}

// {app}: a folder of its own below {pf}; a saver installed under a name that differs
// only in case is this one, and its folder is used.
std::string AppFolder(const SetupScript& script, const Places& places) {
  std::string app = Resolved(places.Expand(script.defaultDirName));
  const std::string& pf = places.Folder(Place::Pf);
  if (!IsBelow(app, pf)) throw std::invalid_argument("DefaultDirName is no folder below {pf}: " + app);
  if (!Exists(app) && FolderOf(app) == pf) {
    const std::string same = EntryIgnoringCase(pf, FileNamePart(app));
    if (!same.empty() && Exists(pf + "/" + same + "/" + kManifestName)) app = pf + "/" + same;
  }
  return app;
}

// The short name system.INI gives the saver: the link to it that {sys} holds from an
// earlier installation, else the first "~N" that {sys} does not hold yet.
SaverPlan ActiveSaverPlan(const std::string& value, const std::vector<FilePlan>& files) {
  for (const auto& f : files)
    if (f.to == value) return {value, value, {}};
  const std::string folder = FolderOf(value);
  const FilePlan* program = nullptr;
  for (const auto& f : files)
    if (FolderOf(f.to) == folder &&
        SameIgnoringCase(platform::ShortFileName(FileNamePart(f.to)), FileNamePart(value)))
      program = &f;
  if (!program) return {value, value, {}};
  const std::string name = FileNamePart(program->to);
  // Installed before: the link it has.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string link = entry.path().filename().string();
    const size_t tilde = link.rfind('~');
    if (tilde == std::string::npos || !fs::is_symlink(entry.symlink_status(ec)) ||
        !SameIgnoringCase(fs::read_symlink(entry.path(), ec).string(), name))
      continue;
    const long n = std::strtol(link.c_str() + tilde + 1, nullptr, 10);
    if (n > 0 && n < 100000 && SameIgnoringCase(link, platform::ShortFileName(name, static_cast<int>(n))))
      return {program->to, entry.path().string(), entry.path().string()};
  }
  for (int n = 1; n < 100000; ++n) {
    const std::string candidate = platform::ShortFileName(name, n);
    const bool planned = std::any_of(files.begin(), files.end(), [&](const FilePlan& f) {
      return SameIgnoringCase(FileNamePart(f.to), candidate);
    });
    if (!planned && EntryIgnoringCase(folder, candidate).empty()) {
      const std::string link = (folder + "/").append(candidate);
      return {program->to, link, link};
    }
  }
  throw std::invalid_argument("no short name is free for " + name);
}

InstallPlan Plan(const SetupScript& script, const std::string& payloadDir, Places& places) {
  InstallPlan plan;
  plan.appName = script.appName;
  plan.appDir = AppFolder(script, places);
  places.Set(Place::App, plan.appDir);
  if (!script.defaultGroupName.empty()) {
    const std::string menu = places.Folder(Place::Group);
    places.Set(Place::Group, menu + "/" + places.Expand(script.defaultGroupName));
    if (!IsBelow(places.Folder(Place::Group), menu))
      throw std::invalid_argument("DefaultGroupName is no folder below " + menu);
  }
  for (const FileEntry& f : script.files) {
    const std::string name = f.destName.empty() ? FileNamePart(f.source) : places.Expand(f.destName);
    const std::string to = Resolved(places.Expand(f.destDir) + "/" + name, Resolve::FoldersOnly);
    if (!places.Holds(Laid::File, to)) Refuse(f.line, "writes outside its places: " + to);
    const std::string from = payloadDir + "/" + f.source;
    plan.files.push_back(
        {from, to, static_cast<mode_t>(IsProgram(from) ? 0755 : 0644), f.neverUninstall, f.isReadme});
  }
  for (const IconEntry& i : script.icons) {
    const std::string path = Resolved(places.Expand(i.name) + ".desktop", Resolve::FoldersOnly);
    const std::string target = Resolved(places.Expand(i.filename), Resolve::FoldersOnly);
    if (!places.Holds(Laid::Launcher, path) || !places.Holds(Laid::File, target))
      Refuse(i.line, "points outside its places: " + path);
    LauncherPlan l{path, FileNamePart(places.Expand(i.name)), target, {}};
    // The menu's uninstaller asks first; from a terminal it runs as it always did.
    if (target == plan.Uninstaller()) l.arguments.push_back(kAskArgument);
    plan.launchers.push_back(l);
  }
  for (const RegistryEntry& r : script.registry)
    plan.registry.push_back({places.Expand(r.subkey), places.Expand(r.valueName), places.Expand(r.valueData),
                             r.deleteKeyOnUninstall});
  const std::string systemIni = Resolved(platform::SystemIniPath());
  for (const IniEntry& e : script.ini) {
    const std::string file = Resolved(places.Expand(e.filename), Resolve::FoldersOnly);
    if (!places.Holds(Laid::Settings, file)) Refuse(e.line, "writes outside its places: " + e.filename);
    IniPlan p{file, places.Expand(e.section), places.Expand(e.key), places.Expand(e.value)};
    if (file == systemIni && SameIgnoringCase(p.section, "boot") && SameIgnoringCase(p.key, "SCRNSAVE.EXE"))
      plan.saver = ActiveSaverPlan(Resolved(p.value, Resolve::FoldersOnly), plan.files);
    else
      plan.ini.push_back(p);
  }
  return plan;
}

// --- Taking away.

// Files the other installed savers' records list: a module in {sys} that two savers
// carry (mpegdll.dll, MPR.DLL) stays until the last of them goes.
std::vector<std::string> OtherRecords(const Places& places, const std::string& appDir);

std::set<std::string> FilesOfOtherSavers(const Places& places, const std::string& appDir) {
  std::set<std::string> files;
  for (const auto& record : OtherRecords(places, appDir))
    for (const auto& f : Manifest::Read(record).files) files.insert(Resolved(f, Resolve::FoldersOnly));
  return files;
}

// Why a path the record lists is not to be removed; empty when it is one an
// installation lays down: a file of {sys} or {app}, a launcher of ours.
std::string KeepReason(const Places& places, const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "gone";
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return "not a file";
  if (places.Holds(Laid::File, path)) return {};
  if (places.Holds(Laid::Launcher, path) && S_ISREG(st.st_mode)) {
    const std::string text = ReadText(path);
    if (LaunchesFrom(text, places.Folder(Place::Sys)) || LaunchesFrom(text, places.Folder(Place::App)))
      return {};
    return "a launcher this installation did not lay down";
  }
  return "outside this installation's places";
}

// A folder the record lists may go, when empty, if it is a place or lies in one, or
// leads to one from inside HOME (~/.local/lib made for {sys}).
bool MayRemoveFolder(const Places& places, const std::string& folder) {
  for (const Place p : {Place::Sys, Place::Pf, Place::App, Place::Group, Place::UserDesktop}) {
    const std::string& place = places.Folder(p);
    if (place.empty() || place == places.Home()) continue;
    if (folder == place || IsBelow(folder, place)) return true;
    if (IsBelow(place, folder) && IsBelow(folder, places.Home())) return true;
  }
  return false;
}

void RemoveFolders(std::vector<std::string> folders, const Places& places) {
  for (auto& f : folders) f = Resolved(f);
  std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  for (const auto& d : folders)
    if (MayRemoveFolder(places, d)) rmdir(d.c_str());  // only when empty: the user's files stay
}

// The records of the other installed savers, by their installation folders.
std::vector<std::string> OtherRecords(const Places& places, const std::string& appDir) {
  std::vector<std::string> records;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(places.Folder(Place::Pf), ec)) {
    const std::string dir = Resolved(entry.path().string());
    const std::string record = dir + "/" + kManifestName;
    if (dir != appDir && Exists(record)) records.push_back(record);
  }
  return records;
}

// A saver installed after this one kept this one as XScreenSaver's earlier choice; with
// this one gone, what this one kept is what that one gives back.
void HandOnXScreenSaverChoice(const Manifest& m, const Places& places, const std::string& appDir) {
  if (m.saver.empty() || !m.xscreensaverBefore) return;
  for (const auto& path : OtherRecords(places, appDir)) {
    Manifest other = Manifest::Read(path);
    if (!other.xscreensaverBefore ||
        !platform::XScreenSaverEntryRuns(other.xscreensaverBefore->selectedEntry, m.saver))
      continue;
    other.xscreensaverBefore = m.xscreensaverBefore;
    try {
      other.Write(path);
    } catch (const IniWriteError&) {
    }
  }
}

void SayChanges(const platform::SaverChanges& changes, const std::string& saver, const Say& say) {
  if (changes.xscreensaverChoice) say("XScreenSaver's choice given back: " + saver);
  if (changes.autostart)
    say("The idle watcher no longer starts with the session: " + platform::WatcherAutostartPath());
  if (!changes.warning.empty()) say("Warning: " + changes.warning);
}

int RemoveInstallation(const Manifest& m, const std::string& appDir, const Places& places, const Say& say) {
  int status = kSetupDone;
  if (!m.saver.empty()) {
    try {
      const auto changes = platform::ForgetSaver(m.saver, m.systemIniValue, m.xscreensaverBefore);
      if (changes.systemIni) say("No longer the active screen saver: " + m.saver);
      if (changes.xscreensaver) say("Removed from XScreenSaver's programs: " + m.saver);
      SayChanges(changes, m.saver, say);
    } catch (const std::exception& e) {
      say(std::string("Uninstall: ") + e.what());
      status = kSetupFailed;
    }
    HandOnXScreenSaverChoice(m, places, appDir);
  }
  for (const auto& k : m.registryKeys) {
    try {
      registry::DeleteKey(k);
      say("Registry key removed: " + k);
    } catch (const std::exception& e) {
      say(std::string("Uninstall: ") + e.what());
      status = kSetupFailed;
    }
  }
  const std::set<std::string> shared = FilesOfOtherSavers(places, appDir);
  for (const auto& listed : m.files) {
    const std::string f = Resolved(listed, Resolve::FoldersOnly);
    if (const std::string why = KeepReason(places, f); !why.empty()) {
      if (why != "gone") say(("Left alone (" + why).append("): ").append(listed));
    } else if (shared.count(f)) {
      say("Kept (another saver uses it): " + f);
    } else if (unlink(f.c_str()) == 0) {
      say("Removed " + f);
    }
  }
  unlink((appDir + "/" + kManifestName).c_str());
  RemoveFolders(m.folders, places);
  rmdir(appDir.c_str());
  if (Exists(appDir)) say("Kept " + appDir + ": it holds files that were not installed");
  return status;
}

// --- Laying down.

// What an installation did so far, to be undone when it fails before the end.
class Undo {
 public:
  void Add(std::function<void()> step) { steps_.push_back(std::move(step)); }
  void Run() {
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
      try {
        (*it)();
      } catch (...) {
      }
    }
    steps_.clear();
  }

 private:
  std::vector<std::function<void()>> steps_;
};

template <typename T, typename Same>
void AddMissing(std::vector<T>& to, const std::vector<T>& from, Same same) {
  for (const auto& v : from)
    if (std::none_of(to.begin(), to.end(), [&](const T& w) { return same(v, w); })) to.push_back(v);
}

const auto kEqual = [](const std::string& a, const std::string& b) { return a == b; };
const auto kEqualIgnoringCase = [](const std::string& a, const std::string& b) {
  return SameIgnoringCase(a, b);
};

// places are the plan's; removal the ones an uninstaller would have (the whole menu folder,
// as the earlier installation's launchers may lie in another of its folders).
void Apply(const InstallPlan& plan, const std::string& setupProgram, const Places& places,
           const Places& removal, const Manifest& old, Undo& undo, const Say& say) {
  // The record lists all that the earlier installation had and this one is about to
  // have, the folders about to be made included, before any of it is laid down.
  Manifest record = old;
  record.appName = plan.appName;
  AddMissing(record.files, plan.Removable(), kEqual);
  AddMissing(record.registryKeys, plan.DeletedKeys(), kEqualIgnoringCase);
  for (const auto& folder : plan.Folders()) AddMissing(record.folders, MissingFolders(folder), kEqual);
  if (plan.saver) {
    record.saver = plan.saver->program;
    record.systemIniValue = plan.saver->systemIniValue;
  }

  auto laid = [&](const std::string& path) {
    if (!Exists(path)) undo.Add([path] { unlink(path.c_str()); });
  };
  auto folder = [&](const std::string& path) {
    std::vector<std::string> made;
    const bool ok = MakeFolders(path, made);
    for (const auto& f : made) undo.Add([f] { rmdir(f.c_str()); });
    if (!ok) throw IniWriteError(path);
  };

  // The uninstaller and the record first: from here on, whatever happens, there is an
  // uninstaller that takes away what got laid down.
  folder(plan.appDir);
  laid(plan.Uninstaller());
  InstallFile(setupProgram, plan.Uninstaller(), 0755);
  laid(plan.Record());
  record.Write(plan.Record());
  say("Uninstaller " + plan.Uninstaller());

  // A saver of this name in other letter case was the active one under its own file.
  if (!old.saver.empty() && plan.saver && old.saver != plan.saver->program) {
    const auto changes = platform::ForgetSaver(old.saver, old.systemIniValue, old.xscreensaverBefore);
    if (!changes.warning.empty()) say("Warning: " + changes.warning);
  }

  for (const auto& f : plan.files) {
    folder(FolderOf(f.to));
    laid(f.to);
    InstallFile(f.from, f.to, f.mode);
    say("Installed " + f.to);
    if (f.readme) say("Readme: " + f.to);
  }

  for (const auto& r : plan.registry) {
    folder(FolderOf(registry::FilePath()));
    laid(registry::FilePath());
    if (!registry::KeyExists(r.key)) undo.Add([key = r.key] { registry::DeleteKey(key); });
    registry::WriteString(r.key, r.name, r.value);
    say("Registry [" + r.key + "] " + (r.name.empty() ? "@" : r.name) + " = " + r.value);
  }

  for (const auto& e : plan.ini) {
    folder(FolderOf(e.file));
    laid(e.file);
    const auto before = IniFile(e.file).Value(e.section, e.key);
    undo.Add([e, before] {
      IniFile ini(e.file);
      if (before)
        ini.WriteString(e.section, e.key, *before);
      else if (Exists(e.file))
        ini.DeleteKey(e.section, e.key);
    });
    IniFile(e.file).WriteString(e.section, e.key, e.value);
    say("Set [" + e.section + "] " + e.key + " = " + e.value + " in " + e.file);
  }

  if (plan.saver) {
    const SaverPlan& s = *plan.saver;
    // The short name the system settings carry is a name the saver can be started
    // under, as on the system it was made for.
    if (!s.link.empty()) {
      laid(s.link);
      unlink(s.link.c_str());
      if (symlink(FileNamePart(s.program).c_str(), s.link.c_str()) != 0) throw IniWriteError(s.link);
    }
    folder(FolderOf(platform::SystemIniPath()));
    laid(platform::SystemIniPath());
    folder(FolderOf(registry::FilePath()));
    laid(registry::FilePath());
    // Their folders made here, so that a failed installation takes them away again.
    const std::string watcher = platform::WatcherBeside(s.program);
    if (!watcher.empty()) {
      folder(FolderOf(platform::WatcherAutostartPath()));
      laid(platform::WatcherAutostartPath());
    }
    folder(FolderOf(platform::PanelLauncherPath()));
    laid(platform::PanelLauncherPath());
    const auto before = IniFile(platform::SystemIniPath()).Value("boot", "SCRNSAVE.EXE");
    const auto activeBefore = registry::ReadString(kDesktopKey, kScreenSaveActive);
    const std::string autostartBefore =
        Exists(platform::WatcherAutostartPath()) ? ReadText(platform::WatcherAutostartPath()) : std::string();
    undo.Add([s, before, activeBefore, autostartBefore] {
      platform::ForgetSaver(s.program, s.systemIniValue);
      if (before) IniFile(platform::SystemIniPath()).WriteString("boot", "SCRNSAVE.EXE", *before);
      if (activeBefore) registry::WriteString(kDesktopKey, kScreenSaveActive, *activeBefore);
      if (!autostartBefore.empty()) WriteText(platform::WatcherAutostartPath(), autostartBefore, 0644);
    });
    const platform::ActiveSaver active{s.program, s.systemIniValue, watcher};
    const auto changes = platform::MakeActiveSaver(active);
    // Kept at once: an uninstaller of a killed installation still gives it back.
    if (changes.choiceBefore) {
      undo.Add([s, before = *changes.choiceBefore] {
        platform::ForgetSaver(s.program, s.systemIniValue, before);
      });
      if (!record.xscreensaverBefore) {
        record.xscreensaverBefore = changes.choiceBefore;
        record.Write(plan.Record());
      }
    }
    say("Active screen saver: " + s.systemIniValue);
    if (changes.xscreensaver) say("Added to XScreenSaver's programs: " + s.program);
    if (changes.xscreensaverChoice) say("XScreenSaver's choice: " + s.program);
    if (changes.autostart)
      say("The idle watcher starts with the session: " + platform::WatcherAutostartPath());
    if (changes.launcher) say("Launcher " + platform::PanelLauncherPath());
    if (!changes.warning.empty()) say("Warning: " + changes.warning);
  }

  for (const auto& l : plan.launchers) {
    folder(FolderOf(l.path));
    // The script names the program's own files in its own spelling ({app}\readme.txt for the
    // Readme.txt laid down): such names are found ignoring case.
    const std::string found = FindIgnoringCase(l.target);
    const std::string target = found.empty() ? l.target : found;
    const bool runs = access(target.c_str(), X_OK) == 0;
    laid(l.path);
    WriteText(l.path, DesktopEntry(l.name, target, runs, l.arguments), 0755);
    say("Launcher " + l.path);
  }

  // An upgrade drops what the earlier installation had and this one has not.
  std::set<std::string> now;
  for (const auto& f : plan.Removable()) now.insert(f);
  for (const auto& f : plan.files) now.insert(f.to);
  const std::set<std::string> shared = FilesOfOtherSavers(places, plan.appDir);
  for (const auto& listed : old.files) {
    const std::string f = Resolved(listed, Resolve::FoldersOnly);
    if (!now.count(f) && !shared.count(f) && KeepReason(removal, f).empty() && unlink(f.c_str()) == 0)
      say("Removed " + f);
  }
  const auto keys = plan.DeletedKeys();
  for (const auto& k : old.registryKeys)
    if (std::none_of(keys.begin(), keys.end(), [&](const auto& now) { return SameIgnoringCase(k, now); }))
      registry::DeleteKey(k);
  RemoveFolders(record.folders, removal);

  record.files = plan.Removable();
  record.registryKeys = keys;
  std::vector<std::string> folders;
  for (const auto& f : record.folders)
    if (Exists(f)) folders.push_back(f);
  record.folders = folders;
  record.Write(plan.Record());
}

}  // namespace

int Install(const std::string& payloadDir, const std::string& setupProgram, Places places, const Say& say) {
  if (const std::string refusal = HomeRefusal(places.Home()); !refusal.empty()) {
    say("Refused: " + refusal);
    return kWrongUser;
  }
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

  InstallPlan plan;
  Places removal = places;
  try {
    plan = Plan(script, payloadDir, places);
    removal.Set(Place::App, plan.appDir);
  } catch (const std::invalid_argument& e) {
    say(std::string("Refused: ") + e.what());
    return kPayloadRefused;
  }

  // Every program must start here: name what is missing and install nothing.
  IniFile packages(payloadDir + "/" + payload::kPackages);
  std::set<std::string> missing;
  for (const auto& f : plan.files)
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

  const bool upgrading = Exists(plan.Record());
  const Manifest old = upgrading ? Manifest::Read(plan.Record()) : Manifest{};
  if (upgrading) say("Upgrading " + script.appName + " in " + plan.appDir);
  Undo undo;
  try {
    Apply(plan, setupProgram, places, removal, old, undo, say);
  } catch (const std::exception& e) {
    say(std::string("Installation failed: ") + e.what());
    if (upgrading) {
      say("The earlier installation stays, with its uninstaller " + plan.Uninstaller());
    } else {
      undo.Run();
      say("Nothing was installed.");
    }
    return kSetupFailed;
  }
  // Last, once all is in place: the saver comes on in this session without a new login.
  if (plan.saver)
    if (const auto start = platform::StartWatcherFor(platform::WatcherBeside(plan.saver->program)))
      say(platform::WatcherStartText(*start));
  say(script.appName + " is installed.");
  return kSetupDone;
}

std::string RecordOfSaver(const Places& places, const std::string& program) {
  const std::string wanted = Resolved(program);
  for (const auto& record : OtherRecords(places, {})) {
    const std::string saver = Manifest::Read(record).saver;
    if (!saver.empty() && Resolved(saver) == wanted) return record;
  }
  return {};
}

int Uninstall(const std::string& folder, Places places, const Say& say) {
  if (const std::string refusal = HomeRefusal(places.Home()); !refusal.empty()) {
    say("Refused: " + refusal);
    return kWrongUser;
  }
  const std::string appDir = Resolved(folder);
  const std::string manifestPath = appDir + "/" + kManifestName;
  if (!Exists(manifestPath)) {
    say("Nothing to uninstall in " + appDir);
    return kSetupDone;
  }
  // Only an installation's own folder: a record elsewhere would open that folder.
  if (!IsBelow(appDir, places.Folder(Place::Pf))) {
    say("Refused: " + appDir + " is no installation folder (those lie in " + places.Folder(Place::Pf) + ")");
    return kPayloadRefused;
  }
  places.Set(Place::App, appDir);
  const int status = RemoveInstallation(Manifest::Read(manifestPath), appDir, places, say);
  say("Uninstalled.");
  return status;
}

}  // namespace dorix::installer
