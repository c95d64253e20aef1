// dorixcarry: prepares, at build time, what every installer carries (Compile/carried):
// the saver's programs made to travel and the runtime they run on, found on the
// building machine.
//   dorixcarry CARRIED_FOLDER STAGING_FOLDER BUILD_FOLDER QT_PLUGIN_FOLDER SOUNDFONT
// and, for the benchmarks, binds a carried program to a runtime as an installation does:
//   dorixcarry --bind PROGRAM LIBRARY_FOLDER
#include <cstdio>
#include <string>

#include "installer/CarriedFolder.h"
#include "installer/ElfRooms.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--bind") {
    const std::string why = dorix::installer::BindToRuntime(argv[2], argv[3]);
    if (!why.empty()) std::fprintf(stderr, "dorixcarry: %s\n", why.c_str());
    return why.empty() ? 0 : 1;
  }
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: dorixcarry CARRIED_FOLDER STAGING_FOLDER BUILD_FOLDER QT_PLUGIN_FOLDER SOUNDFONT\n");
    return 1;
  }
  dorix::installer::RuntimeInputs inputs;
  inputs.pluginFolder = argv[4];
  inputs.soundFont = argv[5];
  const bool done = dorix::installer::PrepareCarriedFolder(
      argv[1], argv[2], argv[3], inputs,
      [](const std::string& line) { std::fprintf(stderr, "dorixcarry: %s\n", line.c_str()); });
  return done ? 0 : 1;
}
