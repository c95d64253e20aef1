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
std::string ExecArgument(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string DesktopEntry(const std::string& name, const std::string& target, bool runs) {
  const std::string exec = (runs ? "" : "xdg-open ") + ExecArgument(target);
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

}  // namespace dorix::installer
