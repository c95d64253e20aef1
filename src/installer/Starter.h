#pragma once

#include <cstdint>
#include <string>

#include "installer/ElfRooms.h"

namespace dorix::installer {

// What the starter needs to know of the payload.
struct StarterFacts {
  std::string runtimeVersion;  // the payload's runtime/<version>/
  StringRoom loaderRoom;       // where the setup program names its loader
};

// The shell script an installer runs, with sh, in the folder it unpacked to
// (payload::kStarter). First, before anything is unpacked, it refuses in one sentence
// a machine the carried runtime cannot serve (another processor, a kernel older than
// the C library's). Then it unpacks the payload's gzip archive (payload::kPacked) with
// what every Linux system has, writes the carried loader's path into the setup program
// in place (dd), and hands over to it. A shell reads a script it is handed even where
// that folder's file system lets no program run (a /tmp mounted noexec); the setup
// program would not start there, so the script names the reason and the fix (TMPDIR),
// the installer's path quoted for the shell it will be pasted into, instead of failing
// with "Permission denied". Without a terminal (an installer opened from a file
// manager), what it says goes into the desktop's dialog (zenity, kdialog or xmessage).
std::string StarterScript(const StarterFacts& facts);

// The exit status of an installer that could not start its setup program.
inline constexpr int kCannotStart = 126;
// The exit status of an installer on a machine its runtime cannot serve.
inline constexpr int kCannotServe = 125;

// The oldest kernel the carried C library runs on.
inline constexpr int kOldestKernel[2] = {3, 2};

}  // namespace dorix::installer
