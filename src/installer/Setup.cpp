#include "installer/Setup.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "activation/ScreenSaverInstall.h"
#include "activation/WatcherAutostart.h"
#include "base/FileName.h"
#include "installer/Compiler.h"
#include "installer/ElfRooms.h"
#include "installer/InstallPlan.h"
#include "installer/InstalledRuntime.h"
#include "installer/Launcher.h"
#include "installer/Payload.h"
#include "installer/SetupScript.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

namespace dorix::installer {

namespace fs = std::filesystem;

namespace {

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
const char kRuntimeSection[] = "Runtime";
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
  m.runtime = ini.ReadString(kRuntimeSection, "Folder", "");
  m.saver = ini.ReadString(kSaverSection, "Program", "");
  m.systemIniValue = ini.ReadString(kSaverSection, "SystemIni", "");
  if (ini.SectionExists(kChoiceSection)) {
    activation::XScreenSaverChoice before;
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
    if (!runtime.empty()) ini.WriteString(kRuntimeSection, "Folder", runtime);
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
// never followed, and a failed copy leaves the old file. A carried program is bound to
// its runtime (libraries: that runtime's folder) before it takes its place.
void InstallFile(const std::string& from, const std::string& to, mode_t mode,
                 const std::string& libraries = {}) {
  const std::string partial = to + ".dorix-new";
  std::error_code ec;
  fs::remove(partial, ec);
  if (!fs::copy_file(from, partial, ec) || chmod(partial.c_str(), mode) != 0) {
    fs::remove(partial, ec);
    throw IniWriteError(to);
  }
  if (!libraries.empty())
    if (const std::string why = BindToRuntime(partial, libraries); !why.empty()) {
      fs::remove(partial, ec);
      throw std::runtime_error(why);
    }
  if (rename(partial.c_str(), to.c_str()) != 0) {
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
    if (!fs::is_regular_file(fs::symlink_status(fs::path(payloadDir) / s, ec)))
      return "line " + std::to_string(f.line) + " names a file the payload lacks: " + s;
  }
  return {};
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
        !activation::XScreenSaverEntryRuns(other.xscreensaverBefore->selectedEntry, m.saver))
      continue;
    other.xscreensaverBefore = m.xscreensaverBefore;
    try {
      other.Write(path);
    } catch (const IniWriteError&) {
    }
  }
}

void SayChanges(const activation::SaverChanges& changes, const std::string& saver, const Say& say) {
  if (changes.xscreensaverChoice) say("XScreenSaver's choice given back: " + saver);
  if (changes.autostart)
    say("The idle watcher no longer starts with the session: " + activation::WatcherAutostartPath());
  if (!changes.warning.empty()) say("Warning: " + changes.warning);
}

int RemoveInstallation(const Manifest& m, const std::string& appDir, const Places& places, const Say& say) {
  int status = kSetupDone;
  if (!m.saver.empty()) {
    try {
      const auto changes = activation::ForgetSaver(m.saver, m.systemIniValue, m.xscreensaverBefore);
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
  // What a successful installation does last (dropping the copies kept for Run).
  void AddOnSuccess(std::function<void()> step) { success_.push_back(std::move(step)); }
  void Run() {
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
      try {
        (*it)();
      } catch (...) {  // taking back what can be taken back: one that cannot stops none of the others
      }
    }
    steps_.clear();
    success_.clear();
  }
  void Succeeded() {
    for (auto& step : success_) step();
    steps_.clear();
    success_.clear();
  }

 private:
  std::vector<std::function<void()>> steps_;
  std::vector<std::function<void()>> success_;
};

// What the steps depend on, as the machine holds it now.
Earlier ReadEarlier(const InstallPlan& plan, const Places& places) {
  Earlier earlier;
  earlier.upgrading = Exists(plan.Record());
  if (earlier.upgrading) earlier.record = Manifest::Read(plan.Record());
  for (const auto& listed : earlier.record.files)
    earlier.files.push_back(Resolved(listed, Resolve::FoldersOnly));
  earlier.otherSaversFiles = FilesOfOtherSavers(places, plan.appDir);
  for (const auto& folder : plan.Folders())
    for (const auto& missing : MissingFolders(folder))
      if (std::find(earlier.missingFolders.begin(), earlier.missingFolders.end(), missing) ==
          earlier.missingFolders.end())
        earlier.missingFolders.push_back(missing);
  return earlier;
}

// Lays the steps down in order, each by a small function. removal are the places an
// uninstaller would have (the whole menu folder, as the earlier installation's launchers
// may lie in another of its folders).
class InstallRun {
 public:
  InstallRun(const InstallPlan& plan, const Earlier& earlier, const InstallSteps& steps,
             const std::string& setupProgram, const Places& removal, Undo& undo, const Say& say)
      : plan_(plan),
        earlier_(earlier),
        steps_(steps),
        setupProgram_(setupProgram),
        removal_(removal),
        undo_(undo),
        say_(say) {}

  // Throws (IniWriteError and the like) when a write fails.
  void Do(const InstallStep& step) {
    for (const auto& folder : step.folders) MakeFolder(folder, step.undone);
    for (const auto& path : step.laid) Laid(path, step.undone);
    switch (step.action) {
      case InstallAction::LayRuntime:
        if (LayRuntime(*plan_.runtime, plan_.runtimeFolder)) {
          say_("Runtime " + plan_.runtimeFolder);
          if (step.undone)
            undo_.Add([folder = plan_.runtimeFolder] {
              std::error_code ec;
              fs::remove_all(folder, ec);
            });
        }
        return;
      case InstallAction::LayUninstaller:
        InstallFile(setupProgram_, plan_.Uninstaller(), 0755,
                    MadeToTravel(setupProgram_) ? plan_.RuntimeLibraries() : std::string());
        return;
      case InstallAction::WriteRecord:
        record_ = steps_.record;
        record_.Write(plan_.Record());
        say_("Uninstaller " + plan_.Uninstaller());
        return;
      case InstallAction::ForgetEarlierSaver:
        return ForgetEarlierSaver();
      case InstallAction::LayFile:
        return LayFile(plan_.files[step.item]);
      case InstallAction::SetRegistryValue:
        return SetRegistryValue(plan_.registry[step.item], step.undone);
      case InstallAction::SetIniValue:
        return SetIniValue(plan_.ini[step.item], step.undone);
      case InstallAction::LinkShortName:
        unlink(plan_.saver->link.c_str());
        if (symlink(FileNamePart(plan_.saver->program).c_str(), plan_.saver->link.c_str()) != 0)
          throw IniWriteError(plan_.saver->link);
        return;
      case InstallAction::MakeActiveSaver:
        return MakeActiveSaver(*plan_.saver, step.undone);
      case InstallAction::WriteLauncher:
        return WriteLauncher(plan_.launchers[step.item]);
      case InstallAction::DropEarlierFile:
        if (KeepReason(removal_, step.path).empty() && unlink(step.path.c_str()) == 0)
          say_("Removed " + step.path);
        return;
      case InstallAction::DropEarlierKey:
        registry::DeleteKey(step.path);
        return;
      case InstallAction::DropEmptyFolders:
        RemoveFolders(record_.folders, removal_);
        return;
      case InstallAction::WriteFinalRecord:
        return WriteFinalRecord();
    }
  }

 private:
  void MakeFolder(const std::string& path, bool undone) {
    std::vector<std::string> made;
    const bool ok = MakeFolders(path, made);
    if (undone)
      for (const auto& f : made) undo_.Add([f] { rmdir(f.c_str()); });
    if (!ok) throw IniWriteError(path);
  }

  // A file the step may create goes again when a later step fails; one that was there
  // (another saver's module, system.INI, registry.ini) comes back as it was, byte for
  // byte, from a second name kept for it until the installation is done.
  void Laid(const std::string& path, bool undone) {
    // Taken back to how it was before the installation's first change to it.
    if (!undone || !keptBefore_.insert(path).second) return;
    if (!Exists(path)) {
      undo_.Add([path] { unlink(path.c_str()); });
      return;
    }
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const std::string kept = path + ".dorix-before";
    unlink(kept.c_str());
    std::error_code ec;
    if (link(path.c_str(), kept.c_str()) != 0 && !fs::copy_file(path, kept, ec)) throw IniWriteError(kept);
    undo_.Add([path, kept] { rename(kept.c_str(), path.c_str()); });
    undo_.AddOnSuccess([kept] { unlink(kept.c_str()); });
  }

  void ForgetEarlierSaver() {
    const Manifest& old = earlier_.record;
    const auto changes = activation::ForgetSaver(old.saver, old.systemIniValue, old.xscreensaverBefore);
    if (!changes.warning.empty()) say_("Warning: " + changes.warning);
  }

  void LayFile(const FilePlan& f) {
    InstallFile(f.from, f.to, f.mode, f.bound ? plan_.RuntimeLibraries() : std::string());
    say_("Installed " + f.to);
    if (f.readme) say_("Readme: " + f.to);
  }

  void SetRegistryValue(const RegistryPlan& r, bool undone) {
    if (undone && !registry::KeyExists(r.key)) undo_.Add([key = r.key] { registry::DeleteKey(key); });
    registry::WriteString(r.key, r.name, r.value);
    say_("Registry [" + r.key + "] " + (r.name.empty() ? "@" : r.name) + " = " + r.value);
  }

  void SetIniValue(const IniPlan& e, bool undone) {
    const auto before = IniFile(e.file).Value(e.section, e.key);
    if (undone)
      undo_.Add([e, before] {
        IniFile ini(e.file);
        if (before)
          ini.WriteString(e.section, e.key, *before);
        else if (Exists(e.file))
          ini.DeleteKey(e.section, e.key);
      });
    IniFile(e.file).WriteString(e.section, e.key, e.value);
    say_("Set [" + e.section + "] " + e.key + " = " + e.value + " in " + e.file);
  }

  void MakeActiveSaver(const SaverPlan& s, bool undone) {
    // The watcher beside the saver (laid down with it, or there before) starts with the
    // session: its start is taken back like the rest (and its folder with it, when the
    // entry's write made that and marked it so).
    const std::string watcher = activation::WatcherBeside(s.program);
    if (!watcher.empty()) Laid(activation::WatcherAutostartPath(), undone);
    const auto before = IniFile(activation::SystemIniPath()).Value("boot", "SCRNSAVE.EXE");
    const auto activeBefore = registry::ReadString(kDesktopKey, kScreenSaveActive);
    const std::string autostartBefore = Exists(activation::WatcherAutostartPath())
                                            ? ReadText(activation::WatcherAutostartPath())
                                            : std::string();
    if (undone)
      undo_.Add([s, before, activeBefore, autostartBefore] {
        activation::ForgetSaver(s.program, s.systemIniValue);
        if (before) IniFile(activation::SystemIniPath()).WriteString("boot", "SCRNSAVE.EXE", *before);
        if (activeBefore) registry::WriteString(kDesktopKey, kScreenSaveActive, *activeBefore);
        if (!autostartBefore.empty()) {
          // Forgetting the saver may have taken the entry's folder with the entry.
          mkdir(FolderOf(activation::WatcherAutostartPath()).c_str(), 0755);
          WriteText(activation::WatcherAutostartPath(), autostartBefore, 0644);
        }
      });
    const activation::ActiveSaver active{s.program, s.systemIniValue, watcher};
    const auto changes = activation::MakeActiveSaver(active);
    // Kept at once: an uninstaller of a killed installation still gives it back.
    if (changes.choiceBefore) {
      if (undone)
        undo_.Add([s, before = *changes.choiceBefore] {
          activation::ForgetSaver(s.program, s.systemIniValue, before);
        });
      if (!record_.xscreensaverBefore) {
        record_.xscreensaverBefore = changes.choiceBefore;
        record_.Write(plan_.Record());
      }
    }
    say_("Active screen saver: " + s.systemIniValue);
    if (changes.xscreensaver) say_("Added to XScreenSaver's programs: " + s.program);
    if (changes.xscreensaverChoice) say_("XScreenSaver's choice: " + s.program);
    if (changes.autostart)
      say_("The idle watcher starts with the session: " + activation::WatcherAutostartPath());
    if (changes.launcher) say_("Launcher " + activation::PanelLauncherPath());
    if (!changes.warning.empty()) say_("Warning: " + changes.warning);
  }

  void WriteLauncher(const LauncherPlan& l) {
    // The script names the program's own files in its own spelling ({app}\readme.txt for the
    // Readme.txt laid down): such names are found ignoring case.
    const std::string found = FindIgnoringCase(l.target);
    const std::string target = found.empty() ? l.target : found;
    const bool runs = access(target.c_str(), X_OK) == 0;
    WriteText(l.path, DesktopEntry(l.name, target, runs, l.arguments), 0755);
    say_("Launcher " + l.path);
  }

  void WriteFinalRecord() {
    record_.files = plan_.Removable();
    record_.registryKeys = plan_.DeletedKeys();
    std::vector<std::string> folders;
    for (const auto& f : record_.folders)
      if (Exists(f)) folders.push_back(f);
    record_.folders = folders;
    record_.Write(plan_.Record());
  }

  const InstallPlan& plan_;
  const Earlier& earlier_;
  const InstallSteps& steps_;
  const std::string& setupProgram_;
  const Places& removal_;
  Undo& undo_;
  const Say& say_;
  Manifest record_;  // as last written
  std::set<std::string> keptBefore_;
};

// The payload's script, or nothing when it has none or one outside the subset (said why).
std::optional<SetupScript> ReadPayloadScript(const std::string& payloadDir, const Say& say) {
  try {
    std::ifstream in(payloadDir + "/" + payload::kScript, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) throw ScriptError(0, "the payload has no script");
    return ParseSetupScript(text.str());
  } catch (const ScriptError& e) {
    say(std::string("Refused: ") + e.what());
    return std::nullopt;
  }
}

// Every runtime that installed savers no longer use goes.
void ClearRuntimes(const Places& places, const Say& say) {
  std::vector<std::string> recorded;
  for (const auto& record : OtherRecords(places, {})) recorded.push_back(Manifest::Read(record).runtime);
  ClearUnusedRuntimes(places, RuntimesInUse(places, recorded), say);
}

}  // namespace

int Install(const std::string& payloadDir, const std::string& setupProgram, Places places, const Say& say,
            const Confirm& confirm) {
  if (const std::string refusal = HomeRefusal(places.Home()); !refusal.empty()) {
    say("Refused: " + refusal);
    return kWrongUser;
  }
  const std::optional<SetupScript> script = ReadPayloadScript(payloadDir, say);
  if (!script) return kPayloadRefused;
  if (const std::string refusal = RefusalOf(payloadDir, *script); !refusal.empty()) {
    say("Refused: " + refusal);
    return kPayloadRefused;
  }
  InstallPlan plan;
  Places removal = places;
  try {
    plan = PlanInstall(*script, payloadDir, places);
    removal.Set(Place::App, plan.appDir);
  } catch (const std::invalid_argument& e) {
    say(std::string("Refused: ") + e.what());
    return kPayloadRefused;
  }
  if (confirm && !confirm(plan.appName)) {
    say("Nothing was installed.");
    return kDeclined;
  }

  const Earlier earlier = ReadEarlier(plan, places);
  const InstallSteps steps = StepsOf(plan, earlier);
  if (earlier.upgrading) say("Upgrading " + plan.appName + " in " + plan.appDir);
  Undo undo;
  InstallRun run(plan, earlier, steps, setupProgram, removal, undo, say);
  try {
    for (const InstallStep& step : steps.steps) run.Do(step);
  } catch (const std::exception& e) {
    say(std::string("Installation failed: ") + e.what());
    undo.Run();  // an upgrade's steps take nothing back
    say(earlier.upgrading ? "The earlier installation stays, with its uninstaller " + plan.Uninstaller()
                          : std::string("Nothing was installed."));
    return kSetupFailed;
  }
  undo.Succeeded();
  // An upgrade to another runtime leaves the earlier one to nobody.
  ClearRuntimes(places, say);
  // Last, once all is in place: the saver comes on in this session without a new login.
  if (plan.saver)
    if (const auto start = activation::StartWatcherFor(activation::WatcherBeside(plan.saver->program)))
      say(activation::WatcherStartText(*start));
  say(plan.appName + " is installed.");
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
  ClearRuntimes(places, say);
  say("Uninstalled.");
  return status;
}

}  // namespace dorix::installer
