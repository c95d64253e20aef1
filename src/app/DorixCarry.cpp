// dorixcarry: prepares, at build time, what every installer carries (Compile/carried):
// the saver's programs made to travel and the runtime they run on, found on the
// building machine.
//   dorixcarry CARRIED_FOLDER STAGING_FOLDER BUILD_FOLDER QT_PLUGIN_FOLDER SOUNDFONT
#include <cstdio>
#include <string>

#include "installer/CarriedFolder.h"

int main(int argc, char** argv) {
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
