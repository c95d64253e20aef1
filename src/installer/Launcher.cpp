#include "installer/Launcher.h"

namespace dorix::installer {

namespace {

// A value of the file: backslashes and line breaks escaped.
std::string Value(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

// One argument of Exec: in double quotes with " ` $ \ escaped, % doubled (field
// codes); the result is then a value of the file like any other.
std::string ExecQuoted(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out;
}

std::string ExecArgument(const std::string& s) {
  return "\"" + ExecQuoted(s) + "\"";
}

}  // namespace

std::string DesktopEntry(const std::string& name, const std::string& target, bool runs,
                         const std::vector<std::string>& arguments) {
  std::string exec = (runs ? "" : "xdg-open ") + ExecArgument(target);
  for (const auto& a : arguments) exec += " " + ExecArgument(a);
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=" +
         Value(name) +
         "\n"
         "Exec=" +
         Value(exec) +
         "\n"
         "Terminal=false\n";
}

bool LaunchesFrom(const std::string& entry, const std::string& folder) {
  if (!entry.starts_with("[Desktop Entry]")) return false;
  // Escaping works character by character, so the folder's escaped form starts the
  // escaped path of anything below it.
  const std::string below = "\"" + Value(ExecQuoted(folder + "/"));
  size_t pos = 0;
  while (pos < entry.size()) {
    size_t end = entry.find('\n', pos);
    if (end == std::string::npos) end = entry.size();
    const std::string line = entry.substr(pos, end - pos);
    if (line.starts_with("Exec=")) {
      const std::string exec = line.substr(5);
      return exec.starts_with(below) || exec.starts_with("xdg-open " + below);
    }
    pos = end + 1;
  }
  return false;
}

}  // namespace dorix::installer
