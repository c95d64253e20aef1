/*
 * Records a program as the desktop's active saver and undoes that, across system.INI's [boot]
 * SCRNSAVE.EXE, registry.ini's ScreenSaveActive, ~/.xscreensaver, the watcher's autostart entry
 * and the menu launcher. MakeActiveSaver writes each of these in turn. ForgetSaver and
 * MakeNoSaverActive remove SCRNSAVE.EXE first, so the later no-saver checks read the record as it
 * now stands. Each of the three returns SaverChanges flags, and AddWarning joins a warning for
 * every part left as it was. RewriteXScreenSaver is the one path into ~/.xscreensaver: it reads
 * the file, applies a text-to-text change and writes only when the text differs.
 */
#include "activation/ScreenSaverInstall.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "activation/WatcherAutostart.h"
#include "base/FileName.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

namespace dorix::activation {

namespace {

const char kBoot[] = "boot";
const char kScrnSave[] = "SCRNSAVE.EXE";
const char kDesktopKey[] = "Control Panel\\desktop";
const char kScreenSaveActive[] = "ScreenSaveActive";

// Reads the file as raw bytes. It returns false when the file cannot be opened or the read failed
// before end of file.
bool ReadWhole(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return in.good() || in.eof();
}

// Creates each prefix of folder that ends before a '/', then the whole path, so "/a/b" makes "/a"
// and then "/a/b". mkdir's errors, such as a folder that exists already, are ignored, and starting
// at 1 skips the root.
void MakeFolders(const std::string& folder) {
  for (size_t i = 1; i <= folder.size(); ++i)
    if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0700);
}

// Each step takes one lead byte and then every continuation byte (10xxxxxx) after it, so a
// multibyte character is never cut in half. A count beyond the string's length returns the whole
// string.
std::string Utf8Prefix(const std::string& s, size_t characters) {
  size_t i = 0;
  while (i < s.size() && characters > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --characters;
  }
  return s.substr(0, i);
}

// Counts only bytes that are not continuation bytes, which gives UTF-8 characters: "é" is two
// bytes but counts as one.
size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

void AddWarning(SaverChanges& changes, const std::string& warning) {
  changes.warning += (changes.warning.empty() ? "" : " ") + warning;
}

// Only a user of XScreenSaver has the file; nobody else gets one. Says what changed, or
// why nothing could.
void RewriteXScreenSaver(const std::function<std::string(const std::string&)>& change,
                         const std::string& program, SaverChanges& changes) {
  const std::string path = XScreenSaverPath();
  struct stat st {};
  // A missing file means the user does not run XScreenSaver: there is no warning and no change.
  if (stat(path.c_str(), &st) != 0) return;
  std::string text;
  if (!ReadWhole(path, text)) {
    AddWarning(changes, "Cannot read " + path + ": XScreenSaver's settings were left as they were.");
    return;
  }
  const std::string changed = change(text);
  // When the change gives back the same text, nothing is written and every flag stays false.
  if (changed == text) return;
  try {
    WriteFileAtomically(path, changed, 0644);
  } catch (const IniWriteError& e) {
    AddWarning(changes, std::string(e.what()) + ": XScreenSaver's settings were left as they were.");
    return;
  }
  // The flags come from comparing the text before and after. choiceBefore is taken only when the
  // program just became the choice, so it holds what the user had chosen, never the program
  // itself.
  changes.xscreensaver = XScreenSaverPrograms(text) != XScreenSaverPrograms(changed);
  const bool chosenBefore = XScreenSaverChooses(text, program);
  const bool chosenNow = XScreenSaverChooses(changed, program);
  if (!chosenBefore && chosenNow) changes.choiceBefore = XScreenSaverChoiceOf(text);
  changes.xscreensaverChoice = chosenBefore != chosenNow;
}

void SetScreenSaveActive(const char* value) {
  MakeFolders(registry::ConfigFolder());
  // Writes only when the stored value differs, so an equal value leaves registry.ini untouched.
  if (registry::ReadString(kDesktopKey, kScreenSaveActive) != value)
    registry::WriteString(kDesktopKey, kScreenSaveActive, value);
}

bool NoSaverActive() {
  // An absent key and an empty value both count as no saver.
  return IniFile(SystemIniPath()).ReadString(kBoot, kScrnSave, "").empty();
}

void ForgetWatcherWhenNoSaver(SaverChanges& changes) {
  // The entry goes only when SCRNSAVE.EXE names nothing. An entry of the user's own (UsersOwn)
  // stays, and no flag is set.
  if (!NoSaverActive()) return;
  switch (RemoveWatcherAutostart()) {
    case AutostartChange::Written:
      changes.autostart = true;
      break;
    case AutostartChange::UsersOwn:
    case AutostartChange::Unchanged:
      break;
  }
}

// With no saver left, the record goes back to what it was before any: "1" is what
// making a saver active writes (and what its absence reads as), an empty [boot] and a
// system.INI with nothing else in it were ours. A "0" is the user's "(None)" and stays,
// as do the wait and the password flag, which are the user's settings.
void PutBackRecordWhenNoSaver() {
  if (!NoSaverActive()) return;
  IniFile system(SystemIniPath());
  // [boot] is erased only when it exists and holds no keys.
  if (system.SectionExists(kBoot) && system.ReadSection(kBoot).empty()) system.EraseSection(kBoot);
  std::string text;
  // The file goes when only blanks, line ends and the bytes of a UTF-8 byte order mark remain.
  if (ReadWhole(SystemIniPath(), text) && text.find_first_not_of(" \t\r\n\xEF\xBB\xBF") == std::string::npos)
    unlink(SystemIniPath().c_str());
  // Only a "1" is removed; a "0" stays. The section goes as well when this key was its last.
  if (registry::ReadString(kDesktopKey, kScreenSaveActive) == std::optional<std::string>("1")) {
    IniFile reg(registry::FilePath());
    reg.DeleteKey(kDesktopKey, kScreenSaveActive);
    if (reg.ReadSection(kDesktopKey).empty()) reg.EraseSection(kDesktopKey);
  }
}

// The menu's panel launcher leaves program, the saver that goes: it starts the saver
// active now instead, or goes with the last one.
void RepointLauncher(const std::string& program, SaverChanges& changes) {
  std::string active = IniFile(SystemIniPath()).ReadString(kBoot, kScrnSave, "");
  // A value that is not an executable path counts as no active saver, so the launcher goes rather
  // than pointing at it.
  if (access(active.c_str(), X_OK) != 0) active.clear();
  try {
    changes.launcher = RepointPanelLauncher(program, active) == AutostartChange::Written;
  } catch (const IniWriteError& e) {
    AddWarning(changes, std::string(e.what()) + ": the menu's Screen Saver launcher was left as it was.");
  }
}

// The XScreenSaver choice that was the program's goes back to what it was before.
std::string GivenBack(const std::string& text, const std::string& program,
                      const std::optional<XScreenSaverChoice>& choiceBefore) {
  // With no recorded choice, or a choice the user has changed since, the text comes back
  // unchanged.
  return choiceBefore && XScreenSaverChooses(text, program)
             ? WithXScreenSaverChoiceGivenBack(text, *choiceBefore)
             : text;
}

}  // namespace

std::string SystemIniPath() {
  return registry::ConfigFolder() + "system.INI";
}

std::string XScreenSaverPath() {
  const char* home = std::getenv("HOME");
  // With HOME unset, this gives "/.xscreensaver".
  return std::string(home ? home : "") + "/.xscreensaver";
}

SaverChanges MakeActiveSaver(const ActiveSaver& saver) {
  SaverChanges changes;
  MakeFolders(registry::ConfigFolder());
  IniFile ini(SystemIniPath());
  // systemIniValue is used when given. A refused write throws IniWriteError out of this function
  // before any other file is touched.
  ini.WriteString(kBoot, kScrnSave, saver.systemIniValue.empty() ? saver.program : saver.systemIniValue);
  changes.systemIni = true;
  SetScreenSaveActive("1");
  // XScreenSaverEntry has no value for a path XScreenSaver cannot list. The file is then left
  // alone, with a warning only when the file exists.
  if (XScreenSaverEntry(saver.program)) {
    RewriteXScreenSaver(
        [&](const std::string& text) {
          // The program joins the list before it is chosen, so the choice can name its entry.
          return WithXScreenSaverChoice(WithXScreenSaverProgram(text, saver.program), saver.program);
        },
        saver.program, changes);
  } else if (access(XScreenSaverPath().c_str(), F_OK) == 0) {
    AddWarning(changes, "XScreenSaver cannot list " + saver.program + ": its path holds a line break.");
  }
  try {
    changes.launcher = WritePanelLauncher(saver.program) == AutostartChange::Written;
  } catch (const IniWriteError& e) {
    AddWarning(changes, std::string(e.what()) + ": the menu has no Screen Saver launcher.");
  }
  if (!saver.watcher.empty()) {
    const char* home = std::getenv("HOME");
    // The entry is still written when systemd would not pass the path on; only the warning reports
    // that.
    if (!SystemdStartsWatcher(saver.watcher, home ? home : ""))
      AddWarning(changes,
                 "Desktops that start their autostart entries through systemd (GNOME, KDE) will not "
                 "start the idle watcher " +
                     saver.watcher + " with the session: its path holds $, `, \\, % or a quote.");
    try {
      switch (WriteWatcherAutostart(saver.watcher)) {
        case AutostartChange::Written:
          changes.autostart = true;
          break;
        case AutostartChange::UsersOwn:
          AddWarning(changes,
                     WatcherAutostartPath() + " is your own: the idle watcher's start was left as it is.");
          break;
        case AutostartChange::Unchanged:
          break;
      }
    } catch (const IniWriteError& e) {
      AddWarning(changes, std::string(e.what()) + ": the idle watcher does not start with the session.");
    }
  }
  return changes;
}

SaverChanges ForgetSaver(const std::string& program, const std::string& systemIniValue,
                         const std::optional<XScreenSaverChoice>& choiceBefore) {
  SaverChanges changes;
  IniFile ini(SystemIniPath());
  const auto current = ini.Value(kBoot, kScrnSave);
  // SCRNSAVE.EXE goes only when it still names this program, by path or by the name it was made
  // active under. A saver made active since then stays.
  if (current && (*current == program || (!systemIniValue.empty() && *current == systemIniValue))) {
    ini.DeleteKey(kBoot, kScrnSave);
    changes.systemIni = true;
  }
  RewriteXScreenSaver(
      [&](const std::string& text) {
        // Given back first, while the entry that the choice names is still there.
        return WithoutXScreenSaverProgram(GivenBack(text, program, choiceBefore), program);
      },
      program, changes);
  // These run after the key is deleted, so they see the record without the program.
  // RepointLauncher then finds whichever saver is still active, or none.
  ForgetWatcherWhenNoSaver(changes);
  PutBackRecordWhenNoSaver();
  RepointLauncher(program, changes);
  return changes;
}

SaverChanges MakeNoSaverActive(const std::string& program,
                               const std::optional<XScreenSaverChoice>& choiceBefore) {
  SaverChanges changes;
  IniFile ini(SystemIniPath());
  // Any saver's SCRNSAVE.EXE goes, not only the program's.
  if (ini.Value(kBoot, kScrnSave)) {
    ini.DeleteKey(kBoot, kScrnSave);
    changes.systemIni = true;
  }
  // Unlike ForgetSaver, this does not put the record back, so the "0" stays; the programs: list
  // and the launcher are left as they are.
  SetScreenSaveActive("0");
  RewriteXScreenSaver([&](const std::string& text) { return GivenBack(text, program, choiceBefore); },
                      program, changes);
  ForgetWatcherWhenNoSaver(changes);
  return changes;
}

SaverChanges SetXScreenSaverWaitAndLock(uint32_t minutes, bool lock) {
  SaverChanges changes;
  RewriteXScreenSaver(
      [&](const std::string& text) { return WithXScreenSaverWaitAndLock(text, minutes, lock); }, {}, changes);
  return changes;
}

std::string ShortFileName(const std::string& name, int number) {
  const std::string ext = FileExtension(name);
  const std::string base = FileBaseName(name);
  const std::string tilde = "~" + std::to_string(number);
  // Example: "My Photo Show.scr" with number 1 packs to "MyPhotoShow" (11 characters), which is
  // cut to 8 - 2 = 6, giving "MyPhot~1.scr". A base with blanks that packs to eight characters or
  // fewer still gets the number: "A B.scr" gives "AB~1.scr".
  if (base.find(' ') != std::string::npos) {
    std::string packed;
    for (const char c : base)
      if (c != ' ') packed += c;
    return (Utf8Length(packed) <= 8 ? packed : Utf8Prefix(packed, 8 - tilde.size())) + tilde + ext;
  }
  // Only a name with no blanks and a base of eight characters or fewer comes back unchanged. The
  // cut counts in characters, and the tilde part counts in bytes, which here are ASCII.
  if (Utf8Length(base) <= 8) return name;
  return Utf8Prefix(base, 8 - tilde.size()) + tilde + ext;
}

}  // namespace dorix::activation
