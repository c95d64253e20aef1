#pragma once

#include <string>

namespace dorix::installer {

// The shell script an installer runs, with /bin/sh, in the folder it unpacked to
// (payload::kStarter). A shell reads a script it is handed even where that folder's
// file system lets no program run (a /tmp mounted noexec); the setup program would not
// start there, so the script names the reason and the fix (TMPDIR) instead of failing
// with "Permission denied". Otherwise it hands over to the setup program.
std::string StarterScript();

// The exit status of an installer that could not start its setup program.
inline constexpr int kCannotStart = 126;

}  // namespace dorix::installer
