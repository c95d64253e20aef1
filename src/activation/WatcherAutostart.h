#pragma once

#include <optional>
#include <string>

namespace dorix::activation {

// The idle watcher, dorixidle, as a session gets it: an XDG autostart entry starts it at
// every login, and StartWatcher starts it for the session running now. Whoever makes a
// saver active sees to both (ScreenSaverInstall.h); the watcher itself keeps to one per
// session, so starting it again is harmless.

inline constexpr char kWatcherName[] = "dorixidle";

// $XDG_CONFIG_HOME/autostart/dorixidle.desktop
std::string WatcherAutostartPath();
// The autostart entry that starts the watcher at that path, Exec= quoted for the
// desktop-entry format; it carries a mark by which it is known as ours.
//
// Two readers start it. GLib's launcher (and most desktops') reads Exec= as the format
// says. systemd-xdg-autostart-generator (GNOME and KDE on systemd) turns it into a unit
// whose ExecStart= systemd refuses, or runs as something else, when a word holds $, a
// backtick or a backslash, or the program's path % or a quote (as systemd 252 writes
// them). A path free of those goes in as it is; a watcher below HOME whose path below
// it is free of them is started from HOME by /bin/sh (cd, then the path from there),
// whatever HOME itself holds; any other path only GLib's kind of launcher starts
// (SystemdStartsWatcher is false).
std::string WatcherAutostartEntry(const std::string& watcher);
// The command line of the entry's Exec= (before the format's own escaping); home is
// $HOME as the session will have it.
std::string WatcherAutostartExec(const std::string& watcher, const std::string& home);
bool SystemdStartsWatcher(const std::string& watcher, const std::string& home);
// True for a text written by WatcherAutostartEntry (whatever watcher it names). An entry
// of the same name without the mark is the user's own (one that says Hidden=true turns a
// system-wide entry off), and is left alone.
bool IsOurWatcherAutostart(const std::string& text);

// The watcher that lies beside program, in the same folder; empty when none is there.
std::string WatcherBeside(const std::string& program);

enum class AutostartChange {
  Unchanged,  // it said so already, or there was nothing to remove
  Written,    // written or removed
  UsersOwn,   // an entry of the user's own is there: left alone
};
// Writes the entry for the watcher; throws IniWriteError when it cannot.
AutostartChange WriteWatcherAutostart(const std::string& watcher);
// Removes the entry when it is ours.
AutostartChange RemoveWatcherAutostart();

// The menu's "Screen Saver" launcher, which opens the Screen Saver panel: any saver is the
// program, started with --screen-saver. Whoever makes a saver active points it at that
// saver, so that it starts a program that is there.
// $XDG_DATA_HOME/applications/dorixsaver-screen-saver.desktop
std::string PanelLauncherPath();
std::string PanelLauncherEntry(const std::string& program);
// Writes the launcher for program, unless one of the user's own is there; throws
// IniWriteError when it cannot.
AutostartChange WritePanelLauncher(const std::string& program);
// After program went away: the launcher that starts it starts activeProgram instead, or
// goes when that is empty. A launcher for another program, or the user's own, stays.
AutostartChange RepointPanelLauncher(const std::string& program, const std::string& activeProgram);

enum class WatcherStatus {
  Watching,         // started now, in the background
  AlreadyWatching,  // one watches this session already
  NoIdleSource,     // the session offers nothing to watch (no display, ...): it starts at the next login
  NotStarted,       // the watcher could not be run
};
struct WatcherStart {
  WatcherStatus status = WatcherStatus::NotStarted;
  std::string why;  // what the watcher said, when it did not start
};
// Runs "watcher --detach" with this process's environment (the session's display, bus
// and runtime folder) and waits only until it watches or says why it cannot.
WatcherStart StartWatcher(const std::string& watcher);
// Starts the watcher (StartWatcher) unless there is none, or the user turned its start
// with the session off (an autostart entry of their own under its name); nullopt when
// nothing was tried.
std::optional<WatcherStart> StartWatcherFor(const std::string& watcher);
// One line for the user about how the start went.
std::string WatcherStartText(const WatcherStart& start);

}  // namespace dorix::activation
