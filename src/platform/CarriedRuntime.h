#pragma once

// A saver given away carries the libraries it runs on (the C library and its loader,
// the toolkit and its plugins, everything down to the kernel's interface), so that it
// runs on whatever Linux receives it. Installers lay that runtime once per user and
// version:
//
//   {sys}/runtime/<version>/lib/       the libraries, ld-linux-x86-64.so.2 among them
//   {sys}/runtime/<version>/plugins/   the toolkit's plugins, by kind
//   {sys}/runtime/<version>/share/sounds/sf2/default-GM.sf2   with a MIDI show only
//   {sys}/runtime/<version>/runtime.ini   the version and every file it holds
//
// A carried program starts through the runtime's loader (its program interpreter) and
// finds the libraries through its library search path; both are written into the
// file when it is installed. Nothing is asked of the environment, so that what the
// saver starts runs with the receiver's own.

#include <optional>
#include <string>

namespace dorix::platform::carried {

inline constexpr char kFolder[] = "runtime";  // in {sys}, in a payload, in the builder's carried folder
inline constexpr char kLibraries[] = "lib";
inline constexpr char kPlugins[] = "plugins";
inline constexpr char kSoundFont[] = "share/sounds/sf2/default-GM.sf2";
inline constexpr char kRecord[] = "runtime.ini";
inline constexpr char kRecordSection[] = "Runtime";
inline constexpr char kFilesSection[] = "Files";
inline constexpr char kLoader[] = "ld-linux-x86-64.so.2";
// The runtime as the builder packs it once for every installer, in xz archives beside
// its folder: runtime/<version>/ without the SoundFont, and the SoundFont alone.
inline constexpr char kArchiveSuffix[] = ".tar.xz";
inline constexpr char kSoundFontArchiveSuffix[] = "-soundfont.tar.xz";

// The runtime this process runs on: the folder above the one its C library was loaded
// from, when that folder holds a runtime's record. Nothing for a program that runs on
// the system's libraries (the builder's own, the package's).
std::optional<std::string> RuntimeFolder();

// The General MIDI SoundFont for this process: the carried one where the runtime holds
// it, else the desktop's (fallback).
std::string SoundFontPath(const std::string& fallback);

}  // namespace dorix::platform::carried
