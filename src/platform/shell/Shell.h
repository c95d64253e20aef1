#pragma once

#include <QUrl>
#include <functional>
#include <string>
#include <vector>

namespace dorix::platform {

// Called on the main thread when an open that had started turns out to have failed
// (the desktop found no program for it); why names the address and the cause.
using ShellFailure = std::function<void(const std::string& why)>;

// The desktop's "open" for a file or an address: a web or mail address goes to the
// browser or mail program, a file to the program the desktop associates with it.
// open is false when nothing could be started; a failure known only later goes to
// late, when one is given.
struct ShellBackend {
  const char* name;
  bool (*open)(const QUrl& url, const ShellFailure& late);
};

// How a target is understood: an address with a scheme as it is, "name@host.tld" as a
// mail address, an existing file (relative to the current folder) as that file, any
// other text as a web address the way a browser's address bar reads it. Invalid for
// blank text.
QUrl ShellUrl(const std::string& target);
// Only web (http, https, ftp) and mail addresses; invalid for everything else, so text
// shown as a link never names a file or a program to start.
QUrl WebUrl(const std::string& address);

// False when the target is blank or the backend refused it; late as for the backend.
bool ShellOpen(const std::string& target, const ShellFailure& late = {});
bool ShellOpenWebAddress(const std::string& address, const ShellFailure& late = {});

// Chosen once, on first use: the desktop's handler (xdg-open) when the program runs on a
// real display, else the recording backend, so that nothing is launched off screen.
// xdg-open's exit is watched: it ends with an error when the desktop has no program
// for the address (no browser), which reaches late; one still running after a while
// has found its program.
const ShellBackend& Shell();
const ShellBackend& DesktopShell();
// Opens nothing; remembers every address handed to it.
const ShellBackend& RecordingShell();
std::vector<QUrl> RecordedShellOpens();
void ClearRecordedShellOpens();
void UseShell(const ShellBackend* backend);  // tests; nullptr chooses again

}  // namespace dorix::platform
