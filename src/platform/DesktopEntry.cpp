/*
 * Builds desktop-entry text in two layers: DesktopExec quotes each argv word with
 * DesktopExecArgument and joins them with blanks, and DesktopEntryValue then escapes that line as
 * a file value.
 */
#include "platform/DesktopEntry.h"

namespace dorix::platform {

std::string DesktopEntryValue(const std::string& s) {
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

std::string DesktopExecQuoted(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    // A percent sign is doubled so that it is not read as a field code: "50%" becomes "50%%".
    if (c == '%') out += '%';
    out += c;
  }
  return out;
}

std::string DesktopExecArgument(const std::string& s) {
  return "\"" + DesktopExecQuoted(s) + "\"";
}

std::string DesktopExec(const std::vector<std::string>& argv) {
  std::vector<std::string> words = argv;
  // Only the program word is checked. When it holds a percent sign, the shell runs it as $0 with
  // the other words as "$@", so GLib never looks up that path.
  if (!words.empty() && words.front().find('%') != std::string::npos)
    words.insert(words.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\""});
  std::string line;
  for (const auto& w : words) line += (line.empty() ? "" : " ") + DesktopExecArgument(w);
  return line;
}

}  // namespace dorix::platform
