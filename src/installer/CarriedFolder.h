#pragma once

// What the builder prepares once, beside its installer compiler, for every installer it
// writes (Compile/carried/):
//
//   programs/<name>          the saver's own programs as they travel: no debug
//                            information, and room in each for the runtime it is bound
//                            to when installed (ElfRooms.h)
//   runtime/<version>.tar.xz the runtime they run on (platform/CarriedRuntime.h): every
//                            library the programs and the toolkit's plugins load, found
//                            on this machine, with the C library and its loader, as
//                            runtime/<version>/, packed once so that a compile only
//                            stores it
//   runtime/<version>-soundfont.tar.xz   the General MIDI SoundFont at its place there
//
// The runtime leaves nothing to the receiving machine but the kernel, the display
// server's protocol (X11 or Wayland) and its fonts. That is more than AppImage tools
// carry, which leave the C library, the graphics stack and a list of desktop libraries to
// the host: a program that carries its own C library cannot load the host's libraries,
// which may need a newer one. The show draws with the processor alone, so no graphics
// driver of the host is needed either: the toolkit's OpenGL plugins stay behind.
//
// The version names what the runtime holds ("qt6.4.2-glibc2.36-" and a digest of its
// files), so that savers built from the same libraries share one copy.

#include <functional>
#include <string>
#include <vector>

#include "installer/Libraries.h"

namespace dorix::installer {

inline constexpr char kCarriedFolder[] = "carried";
inline constexpr char kCarriedPrograms[] = "programs";

// The programs an installer may carry, by the names the compiler finds them under, and
// the file of the build each is made from. The saver's own program travels under the
// name of the program it is a copy of.
struct CarriedProgramRow {
  const char* name;  // as a script or the compiler names it (found ignoring case)
  const char* builtAs;
};
inline constexpr CarriedProgramRow kCarriedProgramRows[] = {
    {"DorixSaver.scr", "dorixsaver"}, {"mpegdll.dll", "mpegdll.dll"}, {"PASSWORD.CPL", "PASSWORD.CPL"},
    {"MPR.DLL", "MPR.DLL"},           {"dorixidle", "dorixidle"},     {"dorixsetup", "Compile/dorixsetup"},
};

// The toolkit's plugins that travel: the display servers' (X11 and Wayland, drawing into
// shared memory), the image readers, the input methods. A required one missing here
// stops the preparation.
enum class Need { Required, Optional };
struct QtPluginRow {
  const char* kind;
  const char* file;
  Need need;
};
inline constexpr QtPluginRow kQtPlugins[] = {
    {"platforms", "libqxcb.so", Need::Required},
    {"platforms", "libqwayland-generic.so", Need::Required},
    {"wayland-shell-integration", "libxdg-shell.so", Need::Required},
    {"wayland-decoration-client", "libbradient.so", Need::Optional},
    {"platforminputcontexts", "libcomposeplatforminputcontextplugin.so", Need::Optional},
    {"platforminputcontexts", "libibusplatforminputcontextplugin.so", Need::Optional},
    {"imageformats", "libqico.so", Need::Required},
    {"imageformats", "libqjpeg.so", Need::Optional},
    {"imageformats", "libqgif.so", Need::Optional},
};

// How a file of the runtime is made ready.
enum class CarriedKind {
  Loader,     // copied as it is
  CLibrary,   // the C library's own parts: copied as they are (they find each other)
  Library,    // copied, its search path its own folder
  Plugin,     // copied, its search path the runtime's libraries
  SoundFont,  // copied, for MIDI shows only
};

struct CarriedFile {
  std::string from;  // on this machine
  std::string rel;   // in runtime/<version>/
  CarriedKind kind;
};

struct RuntimeInputs {
  std::vector<std::string> programs;  // the builder's files of the carried programs
  std::string pluginFolder;           // the toolkit's plugins on this machine
  std::string soundFont;              // the desktop's General MIDI SoundFont
};

// What planning asks of the machine.
struct RuntimeLookups {
  std::function<std::vector<LibraryLine>(const std::string&)> linked;  // ldd
  std::function<std::string(const std::string&)> interpreter;          // PT_INTERP, resolved
  std::function<bool(const std::string&)> exists;
};

struct RuntimePlan {
  std::vector<CarriedFile> files;     // each once, by rel
  std::vector<std::string> problems;  // what stops the preparation, in words
};

// The runtime for the inputs: every library ldd finds for the programs and the plugins
// (the loader's virtual object left out), the plugins of kQtPlugins that are there,
// the SoundFont. A library ldd cannot find, or a required plugin missing, is a problem.
RuntimePlan PlanRuntime(const RuntimeInputs& inputs, const RuntimeLookups& lookups);

// "qt<toolkit>-glibc<C library>-<digest>", each part safe in a file name.
std::string RuntimeVersion(const std::string& qtVersion, const std::string& glibcVersion,
                           const std::string& digest);

// The C library's own parts, by their sonames (libc.so.6, libm.so.6, ...).
bool IsCLibraryPart(const std::string& soname);

// Prepares folder (Compile/carried) from the build's programs: each program stripped of
// its debug information with rooms for its runtime, and the runtime of PlanRuntime
// under its version, laid out in staging/<version>/ (kept, so that the next build packs
// it again only when a file changed) and packed. Old versions go. Uses strip, patchelf,
// tar and xz. Says each problem through say and returns false when it could not.
bool PrepareCarriedFolder(const std::string& folder, const std::string& staging,
                          const std::string& buildFolder, const RuntimeInputs& inputs,
                          const std::function<void(const std::string&)>& say);

// One program or module made to travel, from the build's file to to: no debug
// information, and rooms (ElfRooms.h) holding placeholders that lead to libraries (a
// folder relative to the file's own) until it is bound.
bool MakeTraveller(const std::string& from, const std::string& to, const std::string& libraries,
                   const std::function<void(const std::string&)>& say);

// The one runtime version whose archive the carried folder holds, or empty.
std::string CarriedRuntimeVersion(const std::string& folder);

}  // namespace dorix::installer
