#pragma once

#include <optional>
#include <string>

// What the builder and the installer compiler exchange, written once for both sides: the
// script's values as the builder writes them and the compiler reads them, and the report
// lines the compiler prints and the builder reads. Toolkit-free, for the builder's project
// core as for the compiler.

namespace dorix::installer {

// What the compiler reports, one "<code> <text>" line each: progress while it works,
// then exactly one final code.
enum ReportCode : int {
  kProgress = 10000,
  kSuccess = 0,
  kUsage = 1,          // no script, or more than one argument
  kScriptFailed = 2,   // the script cannot be read or holds a line outside the subset
  kMissingSource = 3,  // a file to pack is missing (or a module, or the setup program)
  // The output folder cannot be created or written, the installer did not fit there,
  // or the output would replace one of the program's own files: another folder or
  // name may succeed where the same one will not.
  kOutputFailed = 4,
  kPackFailed = 5,  // makeself failed, or the compile was stopped
};

// One report as the compiler prints it, line break included; a line break inside text
// becomes a blank, so that every report stays one line.
std::string ReportLine(int code, const std::string& text);

struct Report {
  int code;
  std::string text;
};
// A line the compiler printed, read back; nothing for a line that is no report.
std::optional<Report> ParseReport(const std::string& line);

// Whether the script's reader expands constants ({app}, {sys}...) in a value: a brace of
// such a value's own text is doubled, so that it reads back as it was. Paths and names of
// the building machine are read as they are.
enum class Braces { AsTheyAre, Doubled };

// A value for the inside of the double quotes a script line puts around it: each quote
// doubled (and each brace, as braces says).
std::string ScriptEscaped(const std::string& value, Braces braces);
// The same between its double quotes.
std::string ScriptQuoted(const std::string& value, Braces braces);

// Whether a value fits in a script line at all: a control character (a line break above
// all) never does, and the reader refuses the line that holds one. A tab is a blank like
// any other, kept inside the quotes.
bool ScriptCanCarry(const std::string& value);

}  // namespace dorix::installer
