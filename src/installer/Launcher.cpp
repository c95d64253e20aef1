/*
 * Writes desktop entries for launchers and recognises entries whose command points below a folder.
 * Both functions apply the same platform escaping, quoting for Exec and then escaping the value.
 * That shared order is what lets LaunchesFrom match the text DesktopEntry wrote.
 */
#include "installer/Launcher.h"

#include "platform/DesktopEntry.h"

namespace dorix::installer {

using platform::DesktopEntryValue;
using platform::DesktopExecArgument;
using platform::DesktopExecQuoted;

std::string DesktopEntry(const std::string& name, const std::string& target, bool runs,
                         const std::vector<std::string>& arguments) {
  // A program is run directly; any other file goes through xdg-open. Each argument is quoted on
  // its own.
  std::string exec = (runs ? "" : "xdg-open ") + DesktopExecArgument(target);
  for (const auto& a : arguments) exec += " " + DesktopExecArgument(a);
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=" +
         DesktopEntryValue(name) +
         "\n"
         "Exec=" +
         DesktopEntryValue(exec) +
         "\n"
         "Terminal=false\n";
}

bool LaunchesFrom(const std::string& entry, const std::string& folder) {
  if (!entry.starts_with("[Desktop Entry]")) return false;
  // Escaping works character by character, so the folder's escaped form starts the
  // escaped path of anything below it.
  const std::string below = "\"" + DesktopEntryValue(DesktopExecQuoted(folder + "/"));
  size_t pos = 0;
  while (pos < entry.size()) {
    size_t end = entry.find('\n', pos);
    if (end == std::string::npos) end = entry.size();
    const std::string line = entry.substr(pos, end - pos);
    if (line.starts_with("Exec=")) {
      const std::string exec = line.substr(5);
      // Only the first Exec= line decides the result; an entry with no Exec= line is not counted.
      return exec.starts_with(below) || exec.starts_with("xdg-open " + below);
    }
    pos = end + 1;
  }
  return false;
}

}  // namespace dorix::installer
