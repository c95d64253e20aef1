// The setup program an installer carries; under the name unins000.exe in an installed
// saver's folder it is that saver's uninstaller. With --ask (its menu entry) the
// uninstaller asks in a dialog of the desktop before it removes anything and tells how
// it went; run from a terminal it removes at once and says so there.
#include <strings.h>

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
  return Install(folder, self, Places::FromEnvironment(), say);
}
