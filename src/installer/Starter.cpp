#include "installer/Starter.h"

#include "installer/Payload.h"

namespace dorix::installer {

std::string StarterScript() {
  const std::string setup = std::string("./") + payload::kSetupProgram;
  // makeself's --export-conf gives the installer's own path as MS_BUNDLE; it is shown
  // quoted for the shell it will be pasted into.
  return "#!/bin/sh\n"
         "if [ ! -x " +
         setup +
         " ]; then\n"
         "  installer=$(printf '%s' \"${MS_BUNDLE:-installer.exe}\" | sed \"s/'/'\\\\\\\\''/g\")\n"
         "  echo \"Cannot start the setup program in $(pwd): its file system lets no program run\"\n"
         "  echo \"from there (it is mounted noexec). Run the installer again with TMPDIR set to a\"\n"
         "  echo \"folder of yours where programs may run, for example:\"\n"
         "  printf '  mkdir -p ~/.cache && TMPDIR=~/.cache sh %s\\n' \"'$installer'\"\n"
         "  exit " +
         std::to_string(kCannotStart) +
         "\n"
         "fi\n"
         "exec " +
         setup + " \"$@\"\n";
}

}  // namespace dorix::installer
