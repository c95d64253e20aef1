// The setup program an installer carries; under the name unins000.exe in an installed
// saver's folder it is that saver's uninstaller.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "installer/Payload.h"
#include "installer/Setup.h"
#include "platform/ExePath.h"

int main() {
  using namespace dorix::installer;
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
  if (strcasecmp(name.c_str(), kUninstallerName) == 0)
    return Uninstall(folder, Places::FromEnvironment(), say);
  return Install(folder, self, Places::FromEnvironment(), say);
}
