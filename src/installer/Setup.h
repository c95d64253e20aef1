#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "activation/XScreenSaverFile.h"
#include "installer/Places.h"

namespace dorix::installer {

// The installation an installer carries, and its removal.
//
// Install lays the payload's files into the places (media 0644, programs 0755, whatever
// modes they came with), writes the registry values and INI entries, makes the saver the
// active one (activation/ScreenSaverInstall.h: with the idle watcher dorixidle that the
// payload lays beside it in {sys} started at every login and, when none watches this
// session yet, at once), creates the launchers and the uninstaller ({app}/unins000.exe)
// and records all it laid down in {app}/uninstall.ini, with the choice XScreenSaver had
// before the saver became it. Before it writes anything it refuses a HOME
// that another user owns, a payload holding links, absolute or ".." paths, and anything
// the script would lay where it does not belong (Places::Holds). The programs need
// nothing of the machine's: the payload carries the runtime they run on
// (InstalledRuntime.h), laid into {sys} once per version, and each program and module
// is bound to it as it is laid down (ElfRooms.h).
//
// Install plans first (InstallPlan.h: what it lays down where, then the steps in their
// order, with what a failure takes back), then lays the steps down one by one.
// The uninstaller and the record come first, listing all that is about to be laid down,
// so that a killed installation leaves an uninstaller that takes away whatever got
// there. A write that fails leaves nothing of a new installation (what was done is
// undone), or, for an upgrade, the earlier installation with its uninstaller.
//
// Installing the same saver again upgrades it in place, also under a name that differs
// only in case (the registry key is one): what the earlier installation laid down and
// this one does not is removed. The short name system.INI gives the saver is the first
// "~N" free in {sys}, as two long names can share a first "~1".
//
// Uninstall removes what the record lists, each path resolved and only where an
// installation lays such a thing (Places::Holds; launchers only when they start
// something of an installation), keeping what another installed saver's record lists
// too (the platform modules go with the last saver that carries them); the registry
// keys flagged uninsdeletekey; the saver's place in system.INI and XScreenSaver's list,
// XScreenSaver's earlier choice given back while the saver is still its choice (and
// handed on to the installed saver that took over from this one), the watcher's autostart
// entry once no saver is active;
// the folders the installation made, when empty, so that files the user added stay;
// and the runtimes nothing installed uses any more.
// Running it again does nothing. ~/.xscreensaver is changed as far as it can be, with a
// warning where it cannot, on install and on uninstall alike.

enum SetupStatus : int {
  kSetupDone = 0,
  kSetupFailed = 1,     // a write failed: nothing new stays (an upgrade keeps the earlier one)
  kDeclined = 2,        // the user said no: nothing installed
  kPayloadRefused = 3,  // nothing installed
  kWrongUser = 4,       // HOME is not the running user's: nothing done
};

using Say = std::function<void(const std::string&)>;
// Asked once the payload is checked, before anything is written, with the name of what
// is to be installed: whether to go on.
using Confirm = std::function<bool(const std::string& appName)>;

int Install(const std::string& payloadDir, const std::string& setupProgram, Places places, const Say& say,
            const Confirm& confirm = {});
int Uninstall(const std::string& appDir, Places places, const Say& say);

// Why this process must not install into or uninstall from home: it is no folder, or
// another user owns it (sudo keeping HOME would leave root's files in that user's
// home). Empty when it may.
std::string HomeRefusal(const std::string& home);

// The record ({app}/uninstall.ini) of the installation that made program the active
// saver, found among the installations in {pf} by resolved path; empty when none did.
std::string RecordOfSaver(const Places& places, const std::string& program);

// What the record in {app} holds.
struct Manifest {
  std::string appName;
  std::vector<std::string> files;    // removed on uninstall
  std::vector<std::string> folders;  // created by installing; removed when empty
  std::vector<std::string> registryKeys;
  std::string runtime;         // the runtime folder its programs are bound to
  std::string saver;           // the program made the active saver
  std::string systemIniValue;  // the name it was made active under
  // XScreenSaver's choice before the saver became it, to be given back on uninstall.
  std::optional<activation::XScreenSaverChoice> xscreensaverBefore;

  static Manifest Read(const std::string& path);
  void Write(const std::string& path) const;  // throws IniWriteError
};

}  // namespace dorix::installer
