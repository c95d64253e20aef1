#pragma once

#include <QUrl>
#include <string>
#include <vector>

namespace dorix::platform {

// The desktop's "open" for a file or an address: a web or mail address goes to the
// browser or mail program, a file to the program the desktop associates with it.
struct ShellBackend {
  const char* name;
  bool (*open)(const QUrl& url);
};

// How a target is understood: an address with a scheme as it is, "name@host.tld" as a
// mail address, an existing file (relative to the current folder) as that file, any
// other text as a web address the way a browser's address bar reads it. Invalid for
// blank text.
QUrl ShellUrl(const std::string& target);
// Only web (http, https, ftp) and mail addresses; invalid for everything else, so text
// shown as a link never names a file or a program to start.
QUrl WebUrl(const std::string& address);

// False when the target is blank or the backend refused it.
bool ShellOpen(const std::string& target);
bool ShellOpenWebAddress(const std::string& address);

// Chosen once, on first use: the desktop's handler (xdg-open) when the program runs on a
// real display, else the recording backend, so that nothing is launched off screen.
const ShellBackend& Shell();
const ShellBackend& DesktopShell();
// Opens nothing; remembers every address handed to it.
const ShellBackend& RecordingShell();
std::vector<QUrl> RecordedShellOpens();
void ClearRecordedShellOpens();
void UseShell(const ShellBackend* backend);  // tests; nullptr chooses again

}  // namespace dorix::platform
