/*
 * Turns a parsed setup script into an InstallPlan, and the plan into ordered install steps.
 * PlanInstall expands each script entry through Places, resolves it and refuses any that lands
 * outside the places it may be laid in. It sets {app} and {group} in places before expanding the
 * files, so later entries see them. For each file it records a mode and whether the file still
 * awaits binding to the carried runtime, and it turns the system.INI saver entry into a saver
 * plan. StepsOf joins the plan with what an earlier installation left: it builds the record, lays
 * the runtime, uninstaller and record before anything else, and ends with dropping earlier
 * leftovers, empty folders and the final record.
 */
#include "installer/InstallPlan.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "activation/ScreenSaverInstall.h"
#include "activation/WatcherAutostart.h"
#include "base/FileName.h"
#include "installer/ElfRooms.h"
#include "installer/Libraries.h"
#include "installer/Payload.h"
#include "platform/CarriedRuntime.h"
#include "platform/Registry.h"

namespace dorix::installer {

namespace fs = std::filesystem;

namespace {

// Letter case is compared as strcasecmp does.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A program (an ELF object or a script) is installed runnable; anything else is data.
bool IsProgram(const std::string& path) {
  // An ELF object or a file starting with "#!" is a program; a file shorter than two bytes, or one
  // that cannot be read, counts as data and gets mode 0644.
  if (IsElf(path)) return true;
  std::ifstream in(path, std::ios::binary);
  char start[2] = {};
  in.read(start, 2);
  return in.gcount() == 2 && start[0] == '#' && start[1] == '!';
}

// The entry of folder whose name matches name ignoring case, or empty.
std::string EntryIgnoringCase(const std::string& folder, const std::string& name) {
  // A missing or unreadable folder gives an empty result rather than an exception. The result is
  // the entry's name, not its path, and the first match in directory order wins.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (SameIgnoringCase(entry.path().filename().string(), name)) return entry.path().filename().string();
  return {};
}

[[noreturn]] void Refuse(int line, const std::string& what) {
  throw std::invalid_argument("line " + std::to_string(line) + " " + what);
}

// {app}: a folder of its own below {pf}; a saver installed under a name that differs
// only in case is this one, and its folder is used.
std::string AppFolder(const SetupScript& script, const Places& places) {
  std::string app = Resolved(places.Expand(script.defaultDirName));
  const std::string& pf = places.Folder(Place::Pf);
  if (!IsBelow(app, pf)) throw std::invalid_argument("DefaultDirName is no folder below {pf}: " + app);
  // The case-blind lookup applies only when app does not exist yet and lies directly in {pf}, and
  // the other entry must hold a manifest. A script asking for {pf}/Dorix while {pf}/DORIX holds
  // one installs into DORIX.
  if (!Exists(app) && FolderOf(app) == pf) {
    const std::string same = EntryIgnoringCase(pf, FileNamePart(app));
    if (!same.empty() && Exists(pf + "/" + same + "/" + kManifestName)) app = pf + "/" + same;
  }
  return app;
}

// The short name system.INI gives the saver: the link to it that {sys} holds from an
// earlier installation, else the first "~N" that {sys} does not hold yet.
SaverPlan ActiveSaverPlan(const std::string& value, const std::vector<FilePlan>& files) {
  // A planned file named exactly as the value is the saver itself: program and system.INI value
  // are both the value, with no link to make.
  for (const auto& f : files)
    if (f.to == value) return {value, value, {}};
  const std::string folder = FolderOf(value);
  const FilePlan* program = nullptr;
  // Otherwise, the planned file in the same folder whose short name matches the value's name
  // ignoring case; the last such file wins.
  for (const auto& f : files)
    if (FolderOf(f.to) == folder &&
        SameIgnoringCase(activation::ShortFileName(FileNamePart(f.to)), FileNamePart(value)))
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
    // Reads N after the last tilde. A link counts only when N lies in 1..99999, the same range the
    // search below uses, and its name is exactly ShortFileName(name, N) ignoring case.
    const long n = std::strtol(link.c_str() + tilde + 1, nullptr, 10);
    if (n > 0 && n < 100000 && SameIgnoringCase(link, activation::ShortFileName(name, static_cast<int>(n))))
      return {program->to, entry.path().string(), entry.path().string()};
  }
  for (int n = 1; n < 100000; ++n) {
    const std::string candidate = activation::ShortFileName(name, n);
    const bool planned = std::any_of(files.begin(), files.end(), [&](const FilePlan& f) {
      return SameIgnoringCase(FileNamePart(f.to), candidate);
    });
    // A candidate is free when neither a planned file nor an entry of the folder has its name
    // ignoring case; once all 99999 are taken, planning fails.
    if (!planned && EntryIgnoringCase(folder, candidate).empty()) {
      const std::string link = (folder + "/").append(candidate);
      return {program->to, link, link};
    }
  }
  throw std::invalid_argument("no short name is free for " + name);
}

template <typename Same>
void AddMissing(std::vector<std::string>& to, const std::vector<std::string>& from, Same same) {
  // Keeps the order of to and appends each value not yet present; since to grows as it goes,
  // repeats in from also collapse: to {a} with from {b, a, b} gives {a, b}.
  for (const auto& v : from)
    if (std::none_of(to.begin(), to.end(), [&](const std::string& w) { return same(v, w); })) to.push_back(v);
}

const auto kEqual = [](const std::string& a, const std::string& b) { return a == b; };

}  // namespace

std::string InstallPlan::Uninstaller() const {
  return appDir + "/" + kUninstallerName;
}

std::string InstallPlan::Record() const {
  return appDir + "/" + kManifestName;
}

std::string InstallPlan::RuntimeLibraries() const {
  return runtimeFolder.empty() ? std::string() : runtimeFolder + "/" + platform::carried::kLibraries;
}

// Everything uninstalling may delete: files not marked neverUninstall, the uninstaller, the
// saver's short-name link and the launchers; the record itself is not listed.
std::vector<std::string> InstallPlan::Removable() const {
  std::vector<std::string> out;
  for (const auto& f : files)
    if (!f.neverUninstall) out.push_back(f.to);
  out.push_back(Uninstaller());
  if (saver && !saver->link.empty()) out.push_back(saver->link);
  for (const auto& l : launchers) out.push_back(l.path);
  return out;
}

std::vector<std::string> InstallPlan::Folders() const {
  // appDir comes first; folders may repeat.
  std::vector<std::string> folders = {appDir};
  for (const auto& f : files) folders.push_back(FolderOf(f.to));
  for (const auto& l : launchers) folders.push_back(FolderOf(l.path));
  return folders;
}

std::vector<std::string> InstallPlan::DeletedKeys() const {
  std::vector<std::string> keys;
  for (const auto& r : registry)
    if (r.deleteKey &&
        std::none_of(keys.begin(), keys.end(), [&](const auto& k) { return SameIgnoringCase(k, r.key); }))
      keys.push_back(r.key);
  return keys;
}

InstallPlan PlanInstall(const SetupScript& script, const std::string& payloadDir, Places& places) {
  InstallPlan plan;
  plan.appName = script.appName;
  plan.appDir = AppFolder(script, places);
  // {app} is set before the group and the files are expanded, so their entries may use it.
  places.Set(Place::App, plan.appDir);
  if (!script.defaultGroupName.empty()) {
    const std::string menu = places.Folder(Place::Group);
    places.Set(Place::Group, menu + "/" + places.Expand(script.defaultGroupName));
    // Checked only after places holds the new group folder, so a refusal leaves that value set.
    if (!IsBelow(places.Folder(Place::Group), menu))
      throw std::invalid_argument("DefaultGroupName is no folder below " + menu);
  }
  for (const FileEntry& f : script.files) {
    // DestName expanded, else the source's own file name.
    const std::string name = f.destName.empty() ? FileNamePart(f.source) : places.Expand(f.destName);
    const std::string to = Resolved(places.Expand(f.destDir) + "/" + name, Resolve::FoldersOnly);
    if (!places.Holds(Laid::File, to)) Refuse(f.line, "writes outside its places: " + to);
    const std::string from = payloadDir + "/" + f.source;
    // Mode and binding are read from the payload's copy: a program gets 0755, and bound means its
    // search path still fills a whole room.
    plan.files.push_back({from, to, static_cast<mode_t>(IsProgram(from) ? 0755 : 0644), f.neverUninstall,
                          f.isReadme, MadeToTravel(from)});
  }
  // A carried runtime gets its installed folder from its version; without one, any file still
  // waiting to be bound refuses the whole plan.
  plan.runtime = RuntimeOfPayload(payloadDir);
  if (plan.runtime) {
    plan.runtimeFolder = InstalledRuntimeFolder(places, plan.runtime->version);
  } else if (std::any_of(plan.files.begin(), plan.files.end(), [](const FilePlan& f) { return f.bound; })) {
    throw std::invalid_argument("the payload's programs need the runtime it does not carry");
  }
  for (const IconEntry& i : script.icons) {
    const std::string path = Resolved(places.Expand(i.name) + ".desktop", Resolve::FoldersOnly);
    const std::string target = Resolved(places.Expand(i.filename), Resolve::FoldersOnly);
    // Both the .desktop file and the program it starts must lie in their places.
    if (!places.Holds(Laid::Launcher, path) || !places.Holds(Laid::File, target))
      Refuse(i.line, "points outside its places: " + path);
    LauncherPlan l{path, FileNamePart(places.Expand(i.name)), target, {}};
    // The menu's uninstaller asks first; from a terminal it runs as it always did.
    if (target == plan.Uninstaller()) l.arguments.push_back(kAskArgument);
    plan.launchers.push_back(l);
  }
  // Registry entries are only expanded: no places check applies to them.
  for (const RegistryEntry& r : script.registry)
    plan.registry.push_back({places.Expand(r.subkey), places.Expand(r.valueName), places.Expand(r.valueData),
                             r.deleteKeyOnUninstall});
  const std::string systemIni = Resolved(activation::SystemIniPath());
  for (const IniEntry& e : script.ini) {
    const std::string file = Resolved(places.Expand(e.filename), Resolve::FoldersOnly);
    if (!places.Holds(Laid::Settings, file)) Refuse(e.line, "writes outside its places: " + e.filename);
    IniPlan p{file, places.Expand(e.section), places.Expand(e.key), places.Expand(e.value)};
    // Only [boot] SCRNSAVE.EXE in the system.INI file becomes the saver plan, never an ini write;
    // a later such entry replaces an earlier one.
    if (file == systemIni && SameIgnoringCase(p.section, "boot") && SameIgnoringCase(p.key, "SCRNSAVE.EXE"))
      plan.saver = ActiveSaverPlan(Resolved(p.value, Resolve::FoldersOnly), plan.files);
    else
      plan.ini.push_back(p);
  }
  return plan;
}

InstallSteps StepsOf(const InstallPlan& plan, const Earlier& earlier) {
  InstallSteps out;
  // The record lists all that the earlier installation had and this one is about to
  // have, the folders about to be made included, before any of it is laid down.
  out.record = earlier.record;
  // Building on the earlier record keeps everything either installation laid listed, so
  // uninstalling still finds it all; only the name and the runtime are replaced.
  out.record.appName = plan.appName;
  AddMissing(out.record.files, plan.Removable(), kEqual);
  AddMissing(out.record.registryKeys, plan.DeletedKeys(), SameIgnoringCase);
  AddMissing(out.record.folders, earlier.missingFolders, kEqual);
  out.record.runtime = plan.runtimeFolder;
  if (plan.saver) {
    out.record.saver = plan.saver->program;
    out.record.systemIniValue = plan.saver->systemIniValue;
  }

  // Each added step carries true here only on a fresh installation; drop steps always carry false.
  const bool undone = !earlier.upgrading;
  auto add = [&](InstallAction action, std::vector<std::string> folders, std::vector<std::string> laid,
                 size_t item = 0) {
    out.steps.push_back({action, item, {}, std::move(folders), std::move(laid), undone});
  };
  auto drop = [&](InstallAction action, const std::string& what) {
    out.steps.push_back({action, 0, what, {}, {}, false});
  };

  // Runtime, uninstaller and record come before any file, registry, ini, saver or launcher step.
  if (plan.runtime) add(InstallAction::LayRuntime, {FolderOf(plan.runtimeFolder)}, {});
  add(InstallAction::LayUninstaller, {plan.appDir}, {plan.Uninstaller()});
  add(InstallAction::WriteRecord, {}, {plan.Record()});
  // A saver of this name in other letter case was the active one under its own file.
  const Manifest& old = earlier.record;
  // Only an earlier saver whose program differs from this one's is forgotten.
  if (!old.saver.empty() && plan.saver && old.saver != plan.saver->program)
    drop(InstallAction::ForgetEarlierSaver, old.saver);
  for (size_t i = 0; i < plan.files.size(); ++i)
    add(InstallAction::LayFile, {FolderOf(plan.files[i].to)}, {plan.files[i].to}, i);
  const std::string registryFile = registry::FilePath();
  for (size_t i = 0; i < plan.registry.size(); ++i)
    add(InstallAction::SetRegistryValue, {FolderOf(registryFile)}, {registryFile}, i);
  for (size_t i = 0; i < plan.ini.size(); ++i)
    add(InstallAction::SetIniValue, {FolderOf(plan.ini[i].file)}, {plan.ini[i].file}, i);
  if (plan.saver) {
    if (!plan.saver->link.empty()) add(InstallAction::LinkShortName, {}, {plan.saver->link});
    // Their folders made here, so that a failed installation takes them away again (the
    // idle watcher's start too, when the saver turns out to have one beside it).
    const std::string files[] = {activation::SystemIniPath(), registryFile, activation::PanelLauncherPath()};
    std::vector<std::string> folders;
    for (const auto& f : files) folders.push_back(FolderOf(f));
    // Lays system.INI, the registry file and the panel's launcher together as one step.
    add(InstallAction::MakeActiveSaver, folders, {std::begin(files), std::end(files)});
  }
  for (size_t i = 0; i < plan.launchers.size(); ++i)
    add(InstallAction::WriteLauncher, {FolderOf(plan.launchers[i].path)}, {plan.launchers[i].path}, i);

  // An upgrade drops what the earlier installation had and this one has not.
  std::set<std::string> now;
  // Every planned file counts as present, neverUninstall ones included, so none of them is
  // dropped.
  for (const auto& f : plan.Removable()) now.insert(f);
  for (const auto& f : plan.files) now.insert(f.to);
  for (const auto& f : earlier.files)
    if (!now.count(f) && !earlier.otherSaversFiles.count(f)) drop(InstallAction::DropEarlierFile, f);
  const auto keys = plan.DeletedKeys();
  // An earlier key is dropped only when this plan no longer deletes it, compared ignoring case.
  for (const auto& k : old.registryKeys)
    if (std::none_of(keys.begin(), keys.end(), [&](const auto& now) { return SameIgnoringCase(k, now); }))
      drop(InstallAction::DropEarlierKey, k);
  // These two steps always come last, so the final record is written after every drop.
  drop(InstallAction::DropEmptyFolders, {});
  drop(InstallAction::WriteFinalRecord, {});
  return out;
}

}  // namespace dorix::installer
