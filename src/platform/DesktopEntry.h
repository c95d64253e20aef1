#pragma once

#include <string>
#include <vector>

namespace dorix::platform {

// The quoting of desktop entries (.desktop files: menu launchers, autostart entries) as
// the freedesktop.org desktop-entry format reads them. Exec= is read twice: first as a
// string value of the file (DesktopEntryValue undoes that layer), then split into
// arguments, where an argument in double quotes keeps blanks and shell characters and
// "%" starts a field code. What a launcher starts is therefore written as
// DesktopEntryValue(DesktopExec(argv)).

// A string value of the file: backslashes, line breaks and tabs escaped.
std::string DesktopEntryValue(const std::string& s);

// The command line of Exec= (before DesktopEntryValue) that starts argv, each argument
// quoted. GLib looks the program up before it turns "%%" into "%", and so refuses an
// entry whose program's path holds a "%": such a program is started through /bin/sh, to
// which its path is an argument.
std::string DesktopExec(const std::vector<std::string>& argv);

// One argument of Exec=, in double quotes, with " ` $ \ escaped and % doubled.
std::string DesktopExecArgument(const std::string& s);
// The same without the surrounding quotes: the text between them.
std::string DesktopExecQuoted(const std::string& s);

}  // namespace dorix::platform
