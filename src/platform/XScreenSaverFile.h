#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dorix::platform {

// XScreenSaver's ~/.xscreensaver, changed as text so that the rest stays byte for byte.
//
// XScreenSaver reads the file as X resources ("name: value", a line ending in a backslash
// going on with the next), undoes the backslash escapes of each value (\n a line break,
// \\ a backslash, a backslash before anything else dropped), splits "programs:" into
// entries at the line breaks and skips blank ones. "selected:" counts those entries from
// 0. An entry is [-][visual:]["label"] command; a command holding any of *?$&!<>[];`'\"=
// goes to /bin/sh as "exec command" (with "exec" put after leading words holding '='),
// any other is split at blanks and run directly.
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

// The programs: entries as XScreenSaver takes them (unescaped, trimmed, blank ones left
// out), and the value of selected:.
std::vector<std::string> XScreenSaverPrograms(const std::string& text);
std::optional<int> XScreenSaverSelected(const std::string& text);

}  // namespace dorix::platform
