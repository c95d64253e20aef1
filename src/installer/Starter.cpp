#include "installer/Starter.h"

#include "installer/Payload.h"

namespace dorix::installer {

std::string StarterScript() {
  const std::string setup = std::string("./") + payload::kSetupProgram;
  const std::string packed = payload::kPacked;
  std::string script = "#!/bin/sh\n";
  script += "gzip -dc " + packed + " | tar -xf - && rm -f " + packed + " || {\n";
  script += "  echo \"The installer is damaged: its programs cannot be unpacked.\"\n";
  script += "  exit 1\n";
  script += "}\n";
  script += "if [ ! -x " + setup + " ]; then\n";
  // makeself's --export-conf gives the installer's own path as MS_BUNDLE; it is shown
  // quoted for the shell it will be pasted into.
  script += "  installer=$(printf '%s' \"${MS_BUNDLE:-installer.exe}\" | sed \"s/'/'\\\\\\\\''/g\")\n";
  script += "  echo \"Cannot start the setup program in $(pwd): its file system lets no program run\"\n";
  script += "  echo \"from there (it is mounted noexec). Run the installer again with TMPDIR set to a\"\n";
  script += "  echo \"folder of yours where programs may run, for example:\"\n";
  script += "  printf '  mkdir -p ~/.cache && TMPDIR=~/.cache sh %s\\n' \"'$installer'\"\n";
  script += "  exit " + std::to_string(kCannotStart) + "\n";
  script += "fi\n";
  script += "exec " + setup + " \"$@\"\n";
  return script;
}

}  // namespace dorix::installer
