#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dorix::activation {

// XScreenSaver's ~/.xscreensaver, changed as text so that the rest stays byte for byte.
//
// XScreenSaver reads the file as X resources ("name: value", a line ending in a backslash
// going on with the next), undoes the backslash escapes of each value (\n a line break,
// \\ a backslash, a backslash before anything else dropped), splits "programs:" into
// entries at the line breaks and skips blank ones. "selected:" counts those entries from
// 0, disabled ones (a leading "-") included; xscreensaver-command -select counts the same
// entries from 1 (as XScreenSaver 6.06 does). An entry is [-][visual:]["label"] command;
// a command holding any of *?$&!<>[];`'\"= goes to /bin/sh as "exec command" (with
// "exec" put after leading words holding '='), any other is split at blanks and run
// directly.
//
// Our entry goes in as one insertion right after "programs:" (or as a "programs:" of its
// own at the end when the file has none), and "selected:" moves with the entries, so that
// the user's choice keeps meaning the same program and taking our entry out again gives
// back the file as it was, whatever shape its list had.

// What XScreenSaver runs for program, as written in the file: once unescaped and read by
// /bin/sh, exactly the path with -root. nullopt for a path no entry can hold (a line break).
std::optional<std::string> XScreenSaverEntry(const std::string& program);

// The text with the program first in its programs: list (unchanged when listed already or
// when the path cannot be listed), and the text with it gone again.
std::string WithXScreenSaverProgram(const std::string& text, const std::string& program);
std::string WithoutXScreenSaverProgram(const std::string& text, const std::string& program);

// XScreenSaver's choice: "mode:" (one, random, blank, off, ...) and, in mode one, the
// entry "selected:" names. Each as written, none where the file has no such line.
struct XScreenSaverChoice {
  std::optional<std::string> mode;
  std::optional<std::string> selected;
  std::string selectedEntry;  // the entry selected: names, as XScreenSaverPrograms gives it; empty when none
  bool operator==(const XScreenSaverChoice&) const = default;
};
XScreenSaverChoice XScreenSaverChoiceOf(const std::string& text);

// True when XScreenSaver runs the program and nothing else: mode one, selected: its entry.
bool XScreenSaverChooses(const std::string& text, const std::string& program);
// The text with the program as XScreenSaver's one choice (mode: one, selected: its entry),
// each value changed where it stands and a missing line put before programs:; unchanged
// when the program is not listed.
std::string WithXScreenSaverChoice(const std::string& text, const std::string& program);
// The text with an earlier choice put back: each value as it was, a line that was not
// there taken out again. The entry that was selected is found again by what it runs, so
// that entries added or taken out since do not move the choice to another one.
std::string WithXScreenSaverChoiceGivenBack(const std::string& text, const XScreenSaverChoice& before);

// The text with XScreenSaver's idle time and lock as the Screen Saver panel's "Wait" and
// "Password protected" say: timeout: in H:MM:SS, lock: True or False, each changed where
// it stands or put before programs:, and left as written when it means that already.
std::string WithXScreenSaverWaitAndLock(const std::string& text, uint32_t minutes, bool lock);

// True when an entry as XScreenSaverPrograms gives it runs the program as ours do.
bool XScreenSaverEntryRuns(const std::string& entry, const std::string& program);

// The programs: entries as XScreenSaver takes them (unescaped, trimmed, blank ones left
// out), and the value of selected:.
std::vector<std::string> XScreenSaverPrograms(const std::string& text);
std::optional<int> XScreenSaverSelected(const std::string& text);

}  // namespace dorix::activation
