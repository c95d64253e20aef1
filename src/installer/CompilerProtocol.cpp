/*
 * Turns compiler reports into one text line each and back, and escapes values for the double
 * quotes of a script line. ReportLine and ParseReport round-trip any code of at most nine digits
 * with a text holding no line break; ScriptQuoted only adds the quotes around ScriptEscaped.
 */
#include "installer/CompilerProtocol.h"

#include <algorithm>

namespace dorix::installer {

std::string ReportLine(int code, const std::string& text) {
  std::string line = std::to_string(code) + " " + text;
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line + "\n";
}

std::optional<Report> ParseReport(const std::string& line) {
  std::string l = line;
  while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
  // An optional minus, then one to nine digits, then the end of the line or a single blank. "10000
  // Packing" reads as {10000, "Packing"}, "5" as {5, ""}, and "12x" or "-" as nothing.
  size_t i = 0;
  if (i < l.size() && l[i] == '-') ++i;
  const size_t digits = i;
  while (i < l.size() && l[i] >= '0' && l[i] <= '9') ++i;
  // Nine digits at most: every code fits an int.
  if (i == digits || i - digits > 9 || (i < l.size() && l[i] != ' ')) return std::nullopt;
  return Report{std::stoi(l.substr(0, i)), i < l.size() ? l.substr(i + 1) : std::string()};
}

std::string ScriptEscaped(const std::string& value, Braces braces) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    out += c;
    // A quote is always doubled, a brace only when doubled: a"{b becomes a""{{b with
    // Braces::Doubled.
    if (c == '"' || (c == '{' && braces == Braces::Doubled)) out += c;
  }
  return out;
}

std::string ScriptQuoted(const std::string& value, Braces braces) {
  return "\"" + ScriptEscaped(value, braces) + "\"";
}

bool ScriptCanCarry(const std::string& value) {
  return std::none_of(value.begin(), value.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
}

}  // namespace dorix::installer
