#pragma once

#include <string>

namespace dorix::installer {

// The shell script an installer runs, with sh, in the folder it unpacked to
// (payload::kStarter). It unpacks the payload's gzip archive (payload::kPacked) with what
// every Linux system has, then hands over to the setup program. A shell reads a script it
// is handed even where that folder's file system lets no program run (a /tmp mounted
// noexec); the setup program would not start there, so the script names the reason and
// the fix (TMPDIR), the installer's path quoted for the shell it will be pasted into,
// instead of failing with "Permission denied".
std::string StarterScript();

// The exit status of an installer that could not start its setup program.
inline constexpr int kCannotStart = 126;

}  // namespace dorix::installer
