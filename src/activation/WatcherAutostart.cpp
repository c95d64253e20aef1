/*
 * Writes, removes and starts the idle watcher's autostart entry, and writes, repoints and removes
 * the menu's Screen Saver launcher; both are desktop entry files. A file is ours only when it
 * holds its mark line. A file without the mark is the user's own: it is reported as UsersOwn and
 * is never replaced or deleted. The watcher's Exec is built so that systemd's autostart generator
 * passes it on as written. It is either the path itself or, when only the part below home is
 * acceptable, a /bin/sh command run from the home folder. StartWatcher runs the watcher with
 * --detach and maps its exit status to a WatcherStatus.
 */
#include "activation/WatcherAutostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/FileName.h"
#include "platform/DesktopEntry.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/Registry.h"

namespace dorix::activation {

namespace {

const char kMark[] = "X-DorixSaver-IdleWatcher=true";
const char kPanelMark[] = "X-DorixSaver-Panel=true";
// The autostart folder was made for the entry: it goes with it when nothing else is there.
const char kFolderMark[] = "X-DorixSaver-MadeFolder=true";

// dorixidle --detach's exit statuses.
enum DetachStatus : int { kDetachWatching = 0, kDetachNoSource = 1, kDetachAlreadyWatching = 3 };

// Returns true once the file opens, whatever the read then gives.
bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// Strips only trailing line ends and blanks; leading ones stay.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// What the watcher said, on one line: its reasons come one a line.
std::string OneLine(const std::string& s) {
  // For example, "a\r\nb\n" becomes "a; b".
  std::string out;
  for (const char c : Trimmed(s)) {
    if (c == '\n')
      out += "; ";
    else if (c != '\r')
      out += c;
  }
  return out;
}

// A mark counts only as a whole line, apart from a trailing CR or blanks. A line with more text,
// or with leading blanks, does not match.
bool HasMark(const std::string& text, const char* mark) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (Trimmed(line) == mark) return true;
  return false;
}

// Creates each prefix of the path's folder that ends before a '/', with mode 0755, and ignores
// errors. Starting at 1 skips the root.
void MakeFoldersOf(const std::string& path) {
  const std::string folder = FolderPart(path);
  for (size_t i = 1; i < folder.size(); ++i)
    if (folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0755);
}

std::string Home() {
  const char* home = std::getenv("HOME");
  return home ? home : "";
}

// What systemd's autostart generator and the unit it writes pass on as written: in an
// argument, no $, ` or \\ (nor a control character); in the program's path none of
// these, no % (which it leaves as a unit specifier) and no quote (which systemd refuses
// in an executable's name).
bool SystemdKeeps(const std::string& word, const char* refused) {
  // Control characters and DEL are refused in both lists' cases.
  for (const char c : word)
    if (std::strchr(refused, c) != nullptr || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}
// An argument may hold % and quotes; ShellWord quotes them for the shell.
const char kRefusedInArgument[] = "$`\\";
const char kRefusedInProgram[] = "$`\\%\"'";

// The path below home (without the leading '/'), when the path lies there.
std::optional<std::string> BelowHome(const std::string& path, const std::string& home) {
  // Home must be absolute and longer than "/", and a path equal to home gives nothing. For
  // example, home "/home/u" and path "/home/u/bin/w" give "bin/w".
  if (home.size() < 2 || home.front() != '/') return std::nullopt;
  const std::string folder = home.back() == '/' ? home : home + "/";
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return std::nullopt;
  return path.substr(folder.size());
}

// One word for /bin/sh: in single quotes, each quote as '"'"'.
std::string ShellWord(const std::string& s) {
  // For example, it's becomes 'it'"'"'s': the quote closes, a double-quoted ' follows, and the
  // quote reopens.
  std::string out = "'";
  for (const char c : s) out += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
  return out + "'";
}

std::string DataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An empty XDG_DATA_HOME counts as unset.
  if (xdg && *xdg) return std::string(xdg) + "/";
  return Home() + "/.local/share/";
}

}  // namespace

std::string WatcherAutostartPath() {
  return registry::ConfigHome() + "autostart/" + kWatcherName + ".desktop";
}

std::string WatcherAutostartExec(const std::string& watcher, const std::string& home) {
  // A path that systemd keeps is run as it is.
  if (SystemdKeeps(watcher, kRefusedInProgram)) return platform::DesktopExec({watcher});
  const auto below = BelowHome(watcher, home);
  // Otherwise the refused characters may lie only in home. cd with no argument goes to $HOME, so
  // Exec holds only the part below it: home "/home/a$b" and watcher "/home/a$b/w" give sh -c "cd
  // && exec ./'w'".
  if (below && SystemdKeeps(*below, kRefusedInArgument))
    return platform::DesktopExec({"/bin/sh", "-c", "cd && exec ./" + ShellWord(*below)});
  // When neither form fits, the path is written anyway, and SystemdStartsWatcher reports false for
  // it.
  return platform::DesktopExec({watcher});
}

bool SystemdStartsWatcher(const std::string& watcher, const std::string& home) {
  const auto below = BelowHome(watcher, home);
  // This is the same test as WatcherAutostartExec's first two cases, so it is true exactly when
  // one of those forms applies.
  return SystemdKeeps(watcher, kRefusedInProgram) || (below && SystemdKeeps(*below, kRefusedInArgument));
}

std::string WatcherAutostartEntry(const std::string& watcher) {
  return std::string(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Version=1.0\n"
             "Name=Screen saver idle watcher\n"
             "Comment=Starts the active screen saver after the idle time\n"
             "Exec=") +
         platform::DesktopEntryValue(WatcherAutostartExec(watcher, Home())) +
         "\n"
         "Terminal=false\n"
         "NoDisplay=true\n" +
         kMark + "\n";
}

bool IsOurWatcherAutostart(const std::string& text) {
  return HasMark(text, kMark);
}

std::string WatcherBeside(const std::string& program) {
  const std::string watcher = FolderPart(program) + kWatcherName;
  // Empty when no executable watcher sits in the program's folder.
  return access(watcher.c_str(), X_OK) == 0 ? watcher : std::string();
}

AutostartChange WriteWatcherAutostart(const std::string& watcher) {
  const std::string path = WatcherAutostartPath();
  std::string entry = WatcherAutostartEntry(watcher);
  std::string now;
  const bool there = ReadText(path, now);
  if (there && !IsOurWatcherAutostart(now)) return AutostartChange::UsersOwn;
  struct stat folder {};
  // The folder mark carries over from an entry that had it, or is added when the folder does not
  // exist yet. RemoveWatcherAutostart then takes away the folder it made.
  if (there ? HasMark(now, kFolderMark) : stat(FolderPart(path).c_str(), &folder) != 0)
    entry += std::string(kFolderMark) + "\n";
  // The comparison comes after the mark is added, so an entry written earlier with its mark reads
  // as unchanged.
  if (there && now == entry) return AutostartChange::Unchanged;
  MakeFoldersOf(path);
  WriteFileAtomically(path, entry, 0644);
  return AutostartChange::Written;
}

AutostartChange RemoveWatcherAutostart() {
  const std::string path = WatcherAutostartPath();
  std::string now;
  if (!ReadText(path, now)) return AutostartChange::Unchanged;
  if (!IsOurWatcherAutostart(now)) return AutostartChange::UsersOwn;
  // A failed unlink reports Unchanged, and the entry stays.
  if (unlink(path.c_str()) != 0) return AutostartChange::Unchanged;
  if (HasMark(now, kFolderMark)) rmdir(FolderPart(path).c_str());  // only when empty
  return AutostartChange::Written;
}

std::string PanelLauncherPath() {
  return DataHome() + "applications/dorixsaver-screen-saver.desktop";
}

std::string PanelLauncherEntry(const std::string& program) {
  return std::string(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Version=1.0\n"
             "Name=Screen Saver\n"
             "Comment=Choose, preview and time the screen saver\n"
             "Exec=") +
         platform::DesktopEntryValue(platform::DesktopExec({program, "--screen-saver"})) +
         "\n"
         "Terminal=false\n"
         "Categories=Settings;DesktopSettings;\n" +
         kPanelMark + "\n";
}

AutostartChange WritePanelLauncher(const std::string& program) {
  const std::string path = PanelLauncherPath();
  const std::string entry = PanelLauncherEntry(program);
  std::string now;
  if (ReadText(path, now)) {
    // Equality is checked before the mark, so a file identical to ours is Unchanged rather than
    // UsersOwn.
    if (now == entry) return AutostartChange::Unchanged;
    if (!HasMark(now, kPanelMark)) return AutostartChange::UsersOwn;
  }
  MakeFoldersOf(path);
  WriteFileAtomically(path, entry, 0644);
  return AutostartChange::Written;
}

AutostartChange RepointPanelLauncher(const std::string& program, const std::string& activeProgram) {
  const std::string path = PanelLauncherPath();
  std::string now;
  if (!ReadText(path, now)) return AutostartChange::Unchanged;
  if (!HasMark(now, kPanelMark)) return AutostartChange::UsersOwn;
  // The launcher moves only while it still starts exactly this program; one that points elsewhere
  // stays.
  if (now != PanelLauncherEntry(program)) return AutostartChange::Unchanged;
  if (activeProgram.empty())
    return unlink(path.c_str()) == 0 ? AutostartChange::Written : AutostartChange::Unchanged;
  WriteFileAtomically(path, PanelLauncherEntry(activeProgram), 0644);
  return AutostartChange::Written;
}

WatcherStart StartWatcher(const std::string& watcher) {
  WatcherStart start;
  // An empty or non-executable path is reported without running anything.
  if (watcher.empty() || access(watcher.c_str(), X_OK) != 0) {
    start.why = "there is no idle watcher at " + watcher;
    return start;
  }
  // Only the starter reads what it says: the watcher lets go of the pipe once it watches.
  const platform::ProcessResult r = platform::RunProcess({watcher, "--detach"}, platform::ErrorOutput::Merge);
  // why holds the watcher's output even when the start failed or the status is unknown.
  start.why = OneLine(r.output);
  if (!r.started) return start;
  switch (r.status) {
    case kDetachWatching:
      start.status = WatcherStatus::Watching;
      break;
    case kDetachAlreadyWatching:
      start.status = WatcherStatus::AlreadyWatching;
      break;
    case kDetachNoSource:
      start.status = WatcherStatus::NoIdleSource;
      break;
    // Any other exit status leaves start.status as WatcherStart sets it.
    default:
      break;
  }
  return start;
}

std::optional<WatcherStart> StartWatcherFor(const std::string& watcher) {
  if (watcher.empty()) return std::nullopt;
  std::string entry;
  // A missing entry still lets the watcher start; only an entry of the user's own stops it.
  if (ReadText(WatcherAutostartPath(), entry) && !IsOurWatcherAutostart(entry)) return std::nullopt;
  return StartWatcher(watcher);
}

std::string WatcherStartText(const WatcherStart& start) {
  switch (start.status) {
    case WatcherStatus::Watching:
      return "The idle watcher runs now: the screen saver starts after the idle time.";
    case WatcherStatus::AlreadyWatching:
      return "The idle watcher runs already: the screen saver starts after the idle time.";
    case WatcherStatus::NoIdleSource:
      return "The idle watcher cannot watch this session (" + start.why +
             "): it starts with your next login.";
    case WatcherStatus::NotStarted:
      break;
  }
  // The reason is added in parentheses only when there is one.
  return "The idle watcher did not start" + (start.why.empty() ? std::string() : " (" + start.why + ")") +
         ": it starts with your next login.";
}

}  // namespace dorix::activation
