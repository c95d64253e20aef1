// The setup program an installer carries; under the name unins000.exe in an installed
// saver's folder it is that saver's uninstaller. With --ask (its menu entry) the
// uninstaller asks in a dialog of the desktop before it removes anything and tells how
// it went; run from a terminal it removes at once and says so there. An installer
// opened from a file manager, with no terminal, asks and tells in the desktop's dialogs
// too; one whose output a program reads (the builder) only reports its lines.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "installer/Payload.h"
#include "installer/Question.h"
#include "installer/Setup.h"
#include "installer/Unpacked.h"
#include "platform/ExePath.h"

namespace {

using namespace dorix::installer;

int UninstallAsking(const std::string& folder, const Say& say) {
  const Manifest m = Manifest::Read(folder + "/" + kManifestName);
  const std::string name = m.appName.empty() ? folder.substr(folder.rfind('/') + 1) : m.appName;
  const std::string title = "Uninstall " + name;
  switch (AskOnDesktop(
      title, "Are you sure you want to completely remove " + name + " and all of its components?")) {
    case Answer::No:
      return kSetupDone;
    case Answer::CannotAsk:
      say("No dialog of the desktop could ask before removing " + name + ": nothing was removed.");
      return kSetupFailed;
    case Answer::Yes:
      break;
  }
  std::string said;
  const int status = Uninstall(folder, Places::FromEnvironment(), [&](const std::string& line) {
    say(line);
    said += line + "\n";
  });
  TellOnDesktop(title, status == kSetupDone ? name + " was removed from your computer." : said);
  return status;
}

// Who reads what the installer says.
enum class Listener {
  Terminal,  // a user at a terminal
  Program,   // a program reading the lines through a pipe
  Desktop,   // nobody: the installer was opened from the desktop
};

Listener ListenerOfThisRun() {
  if (isatty(STDIN_FILENO) || isatty(STDOUT_FILENO)) return Listener::Terminal;
  struct stat st {};
  if (fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode)) return Listener::Program;
  return Listener::Desktop;
}

int InstallFromDesktop(const std::string& folder, const std::string& self, const Say& say) {
  std::string said;
  std::string name = "the screen saver";
  const Say collect = [&](const std::string& line) {
    say(line);
    said += line + "\n";
  };
  const int status =
      Install(folder, self, Places::FromEnvironment(), collect, [&](const std::string& appName) {
        name = appName;
        // Nobody to ask: opened on purpose, it installs.
        return AskOnDesktop("Install " + appName,
                            "Install the screen saver " + appName +
                                " for you on this computer? It becomes your screen saver.") != Answer::No;
      });
  if (status != kDeclined)
    TellOnDesktop("Install " + name,
                  status == kSetupDone ? name + " is installed: it is your screen saver now." : said);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const Say say = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  const char* home = std::getenv("HOME");
  if (!home || !*home || home[0] != '/') {
    say("HOME is not set: there is nowhere to install to.");
    return kSetupFailed;
  }
  const std::string self = dorix::platform::ExecutablePath();
  const size_t slash = self.rfind('/');
  const std::string folder = self.substr(0, slash);
  const std::string name = self.substr(slash + 1);
  if (strcasecmp(name.c_str(), kUninstallerName) == 0) {
    if (argc > 1 && std::strcmp(argv[1], kAskArgument) == 0) return UninstallAsking(folder, say);
    return Uninstall(folder, Places::FromEnvironment(), say);
  }
  // What killed or refused installers left where this one was unpacked goes now.
  if (IsUnpackFolder(folder))
    ClearUnpackedLeftovers(folder.substr(0, folder.rfind('/')), [&](const std::string& path) {
      say("Cleared " + path + ", left by an earlier installer");
    });
  if (ListenerOfThisRun() == Listener::Desktop) return InstallFromDesktop(folder, self, say);
  return Install(folder, self, Places::FromEnvironment(), say);
}
