#include "installer/Starter.h"

#include "installer/Payload.h"
#include "platform/CarriedRuntime.h"

namespace dorix::installer {

namespace carried = platform::carried;

std::string StarterScript(const StarterFacts& facts) {
  const std::string setup = std::string("./") + payload::kSetupProgram;
  const std::string packed = payload::kPacked;
  const std::string loader = std::string(carried::kFolder) + "/" + facts.runtimeVersion + "/" +
                             carried::kLibraries + "/" + carried::kLoader;
  const std::string kernel = std::to_string(kOldestKernel[0]) + "." + std::to_string(kOldestKernel[1]);
  std::string script = "#!/bin/sh\n";
  // Said on the output; where nobody reads it (no terminal, no program reading a pipe:
  // opened from a file manager), in the desktop's dialog too. zenity would read markup
  // in a path.
  script += "tell() {\n";
  script += "  echo \"$1\"\n";
  script += "  if [ -t 0 ] || [ -t 1 ] || [ -p /dev/stdout ]; then :\n";
  script +=
      "  elif command -v zenity >/dev/null 2>&1; then zenity --error --no-markup --title=Installer "
      "--text=\"$1\"\n";
  script += "  elif command -v kdialog >/dev/null 2>&1; then kdialog --title Installer --error \"$1\"\n";
  script += "  elif command -v xmessage >/dev/null 2>&1; then xmessage -center \"$1\"\n";
  script += "  fi 2>/dev/null\n";
  script += "}\n";
  script += "machine=$(uname -m)\n";
  script += "if [ \"$machine\" != x86_64 ]; then\n";
  script +=
      "  tell \"This screen saver runs on 64-bit PC processors (x86-64), but this computer has $machine: "
      "nothing was installed.\"\n";
  script += "  exit " + std::to_string(kCannotServe) + "\n";
  script += "fi\n";
  // In a function of its own: the installer's arguments stay for the setup program.
  script += "older() {\n";
  script += "  set -- $(echo \"$1\" | sed 's/[^0-9][^0-9]*/ /g') 0 0\n";
  script += "  [ \"$1\" -lt " + std::to_string(kOldestKernel[0]) + " ] || { [ \"$1\" -eq " +
            std::to_string(kOldestKernel[0]) + " ] && [ \"$2\" -lt " + std::to_string(kOldestKernel[1]) +
            " ]; }\n";
  script += "}\n";
  script += "kernel=$(uname -r)\n";
  script += "if older \"$kernel\"; then\n";
  script += "  tell \"This screen saver needs Linux " + kernel +
            " or newer, but this computer runs $kernel: nothing was installed.\"\n";
  script += "  exit " + std::to_string(kCannotServe) + "\n";
  script += "fi\n";
  script += "gzip -dc " + packed + " | tar -xf - && rm -f " + packed + " || {\n";
  script += "  tell \"The installer is damaged: its programs cannot be unpacked.\"\n";
  script += "  exit 1\n";
  script += "}\n";
  const std::string unpacker = std::string("./") + payload::kUnpacker;
  script += "if [ ! -x " + setup + " ] || [ ! -x " + unpacker + " ]; then\n";
  // makeself's --export-conf gives the installer's own path as MS_BUNDLE; it is shown
  // quoted for the shell it will be pasted into.
  script += "  installer=$(printf '%s' \"${MS_BUNDLE:-installer.exe}\" | sed \"s/'/'\\\\\\\\''/g\")\n";
  script += "  tell \"Cannot start the setup program in $(pwd): its file system lets no program run\n";
  script += "from there (it is mounted noexec). Run the installer again with TMPDIR set to a\n";
  script += "folder of yours where programs may run, for example:\n";
  script += "  mkdir -p ~/.cache && TMPDIR=~/.cache sh '$installer'\"\n";
  script += "  exit " + std::to_string(kCannotStart) + "\n";
  script += "fi\n";
  // The runtime, and a MIDI show's SoundFont, unpacked with the unxz the archive brought.
  script +=
      "for archive in " + std::string(payload::kRuntimeArchive) + " " + payload::kSoundFontArchive + "; do\n";
  script += "  [ -f \"$archive\" ] || continue\n";
  script += "  " + unpacker + " < \"$archive\" | tar -xf - && rm -f \"$archive\" || {\n";
  script += "    tell \"The installer is damaged: its runtime cannot be unpacked.\"\n";
  script += "    exit 1\n";
  script += "  }\n";
  script += "done\n";
  // The setup program starts through the carried loader: its path, NUL-padded to the
  // room the program keeps for it, goes into the program's file.
  script += "loader=\"$(pwd)/" + loader + "\"\n";
  script += "length=$(printf '%s' \"$loader\" | wc -c)\n";
  script += "if [ \"$length\" -ge " + std::to_string(facts.loaderRoom.size) + " ]; then\n";
  script +=
      "  tell \"The temporary folder $(pwd) is too long a path to start the setup program from: run the "
      "installer again with TMPDIR set to a shorter one.\"\n";
  script += "  exit " + std::to_string(kCannotStart) + "\n";
  script += "fi\n";
  script += "{ printf '%s' \"$loader\"; dd if=/dev/zero bs=1 count=$((" +
            std::to_string(facts.loaderRoom.size) + " - length)) 2>/dev/null; } |\n";
  script += "  dd of=" + setup + " bs=1 seek=" + std::to_string(facts.loaderRoom.offset) +
            " conv=notrunc 2>/dev/null || {\n";
  script += "  tell \"Cannot prepare the setup program in $(pwd).\"\n";
  script += "  exit " + std::to_string(kCannotStart) + "\n";
  script += "}\n";
  script += "exec " + setup + " \"$@\"\n";
  return script;
}

}  // namespace dorix::installer
