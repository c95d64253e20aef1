#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "installer/InstalledRuntime.h"
#include "installer/Places.h"
#include "installer/Setup.h"
#include "installer/SetupScript.h"

namespace dorix::installer {

// An installation decided before anything is written: what it lays down where (the
// plan), then in which order, what a failure takes back and what of an earlier
// installation goes (the steps). Install plans, reads what the machine holds, makes the
// steps and lays them down one by one.

struct FilePlan {
  std::string from;  // in the payload
  std::string to;
  mode_t mode;  // programs 0755, anything else 0644
  bool neverUninstall;
  bool readme;
  bool bound = false;  // a carried program or module: bound to the runtime once laid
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
  // The runtime the payload carries, and where it goes ({sys}/runtime/<version>).
  std::optional<PayloadRuntime> runtime;
  std::string runtimeFolder;

  std::string Uninstaller() const;
  // The folder the runtime's libraries lie in once installed, which the programs are
  // bound to.
  std::string RuntimeLibraries() const;
  std::string Record() const;
  // What the record lists for removal once all is laid down.
  std::vector<std::string> Removable() const;
  // The folders the files and launchers go into, {app} first.
  std::vector<std::string> Folders() const;
  // The registry keys removed on uninstall, each once (keys match ignoring case).
  std::vector<std::string> DeletedKeys() const;
};

// The plan for the script of the payload in payloadDir; places gets {app} and {group}.
// Reads the payload (which files are programs) and {pf} and {sys} (an earlier
// installation's folder and short name). Throws std::invalid_argument for anything the
// script would lay where it does not belong.
InstallPlan PlanInstall(const SetupScript& script, const std::string& payloadDir, Places& places);

// What the machine holds that the steps depend on, read just before they are made.
struct Earlier {
  bool upgrading = false;  // an installation's record lies in {app}
  Manifest record;         // that record; empty when there is none
  // Its files, their folders resolved as the plan's are.
  std::vector<std::string> files;
  // The files the other installed savers' records list: a module two savers carry
  // stays until the last of them goes.
  std::set<std::string> otherSaversFiles;
  // The plan's folders that are not there yet, outermost first: the record lists them
  // so that the uninstaller takes them away again when empty.
  std::vector<std::string> missingFolders;
};

enum class InstallAction {
  LayRuntime,          // the carried runtime, unless this version is there already
  LayUninstaller,      // the setup program as {app}'s uninstaller
  WriteRecord,         // the record, listing all that is about to be laid down
  ForgetEarlierSaver,  // the earlier installation's saver, active under another letter case
  LayFile,
  SetRegistryValue,
  SetIniValue,
  LinkShortName,    // the short name system.INI gives the saver, a link to it
  MakeActiveSaver,  // system.INI, XScreenSaver, the idle watcher's start, the panel's launcher
  WriteLauncher,
  DropEarlierFile,   // a file only the earlier installation had (an installation's own kind)
  DropEarlierKey,    // a registry key only the earlier installation had
  DropEmptyFolders,  // the record's folders, those left empty
  WriteFinalRecord,  // the record of what is there now
};

struct InstallStep {
  InstallAction action;
  size_t item = 0;   // LayFile, SetRegistryValue, SetIniValue, WriteLauncher: which of the plan's
  std::string path;  // DropEarlierFile, DropEarlierKey: the file or the key
  std::vector<std::string> folders;  // made, with their parents, before the step
  std::vector<std::string> laid;     // files the step may create
  // When a later step fails, this one is taken back: the folders it made, the files it
  // laid that were not there before, and what it changed. An upgrade takes nothing
  // back: its record already lists the old and the new, and its uninstaller stays.
  bool undone = false;
};

struct InstallSteps {
  Manifest record;  // what WriteRecord writes
  std::vector<InstallStep> steps;
};

// The steps that lay the plan down, given what the machine holds. The runtime, the
// uninstaller that runs on it and the record come first, so that whatever happens next
// there is an uninstaller that takes it away.
InstallSteps StepsOf(const InstallPlan& plan, const Earlier& earlier);

}  // namespace dorix::installer
