#include "platform/ScreenSaverInstall.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/FileName.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

namespace dorix::platform {

namespace {

const char kBoot[] = "boot";
const char kScrnSave[] = "SCRNSAVE.EXE";

bool ReadWhole(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

void MakeFolders(const std::string& folder) {
  for (size_t i = 1; i <= folder.size(); ++i)
    if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0700);
}

// The program as /bin/sh reads it: XScreenSaver hands each entry to the shell.
std::string ShellWord(const std::string& s) {
  std::string out = "'";
  for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Label(const std::string& program) {
  const std::string name = FileBaseName(program);
  std::string out;
  for (const char c : name)
    if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) out += c;
  return out;
}

std::string Command(const std::string& program) {
  return ShellWord(program) + " -root";
}

struct Line {
  size_t begin, end;  // [begin, end) without the line break
  size_t next;        // start of the following line
};

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    const size_t next = nl == std::string::npos ? text.size() : nl + 1;
    if (nl == std::string::npos) nl = text.size();
    size_t end = nl;
    if (end > pos && text[end - 1] == '\r') --end;
    lines.push_back({pos, end, next});
    pos = next;
  }
  return lines;
}

bool Continues(const std::string& text, const Line& l) {
  return l.end > l.begin && text[l.end - 1] == '\\';
}

// Index of the "programs:" line, or -1.
int ProgramsHeader(const std::string& text, const std::vector<Line>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
    const size_t b = line.find_first_not_of(" \t");
    if (b != std::string::npos && line.compare(b, 9, "programs:") == 0) return static_cast<int>(i);
    // Continuation lines of other resources never start a resource.
    while (Continues(text, lines[i]) && i + 1 < lines.size()) ++i;
  }
  return -1;
}

std::string LineBreak(const std::string& text) {
  return text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
}

std::string Utf8Prefix(const std::string& s, size_t characters) {
  size_t i = 0;
  while (i < s.size() && characters > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --characters;
  }
  return s.substr(0, i);
}

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

namespace {

// Only a user of XScreenSaver has the file; nobody else gets one.
bool RewriteXScreenSaver(std::string (*change)(const std::string&, const std::string&),
                         const std::string& program) {
  std::string text;
  if (!ReadWhole(XScreenSaverPath(), text)) return false;
  const std::string changed = change(text, program);
  if (changed == text) return false;
  WriteFileAtomically(XScreenSaverPath(), changed, 0644);
  return true;
}

}  // namespace

std::string SystemIniPath() {
  return registry::ConfigFolder() + "system.INI";
}

std::string XScreenSaverPath() {
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.xscreensaver";
}

std::string WithXScreenSaverProgram(const std::string& text, const std::string& program) {
  const std::string nl = LineBreak(text);
  const std::string entry = "  \"" + Label(program) + "\"  " + Command(program) + " \\n\\";
  const auto lines = SplitLines(text);
  const int header = ProgramsHeader(text, lines);
  if (header < 0) {
    std::string out = text;
    if (!out.empty() && out.back() != '\n') out += nl;
    return out + "programs:\t\\" + nl + entry.substr(0, entry.size() - 1) + nl;
  }
  // Listed already: nothing to do.
  for (size_t i = header; i < lines.size(); ++i) {
    if (text.substr(lines[i].begin, lines[i].end - lines[i].begin).find(Command(program)) !=
        std::string::npos)
      return text;
    if (!Continues(text, lines[i])) break;
  }
  const Line& h = lines[header];
  if (Continues(text, h)) return text.substr(0, h.next) + entry + nl + text.substr(h.next);
  // "programs: value" on one line: the value moves to a line of its own after ours.
  const size_t colon = text.find(':', h.begin) + 1;
  std::string value = text.substr(colon, h.end - colon);
  const size_t b = value.find_first_not_of(" \t");
  value = b == std::string::npos ? std::string() : value.substr(b);
  std::string replaced = text.substr(0, colon) + "\t\\" + nl;
  if (value.empty()) {
    replaced += entry.substr(0, entry.size() - 1);
  } else {
    replaced += entry + nl + "  " + value;
  }
  return replaced + text.substr(h.end);
}

std::string WithoutXScreenSaverProgram(const std::string& text, const std::string& program) {
  const auto lines = SplitLines(text);
  const int header = ProgramsHeader(text, lines);
  if (header < 0) return text;
  const std::string command = Command(program);
  for (size_t i = header + 1; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (text.substr(l.begin, l.end - l.begin).find(command) != std::string::npos) {
      std::string out = text.substr(0, l.begin) + text.substr(l.next);
      // The list's last entry went: the one before it now ends the list.
      if (!Continues(text, l)) {
        const Line& prev = lines[i - 1];
        if (Continues(text, prev)) {
          const size_t cut = prev.end - 1;
          out = text.substr(0, cut) + text.substr(prev.end, l.begin - prev.end) + text.substr(l.next);
        }
      }
      return out;
    }
    if (!Continues(text, l)) break;
  }
  return text;
}

SaverChanges MakeActiveSaver(const std::string& program, const std::string& systemIniValue) {
  SaverChanges changes;
  MakeFolders(registry::ConfigFolder());
  IniFile ini(SystemIniPath());
  ini.WriteString(kBoot, kScrnSave, systemIniValue.empty() ? program : systemIniValue);
  changes.systemIni = true;
  changes.xscreensaver = RewriteXScreenSaver(WithXScreenSaverProgram, program);
  return changes;
}

SaverChanges ForgetSaver(const std::string& program, const std::string& systemIniValue) {
  SaverChanges changes;
  IniFile ini(SystemIniPath());
  const auto current = ini.Value(kBoot, kScrnSave);
  if (current && (*current == program || (!systemIniValue.empty() && *current == systemIniValue))) {
    ini.DeleteKey(kBoot, kScrnSave);
    changes.systemIni = true;
  }
  changes.xscreensaver = RewriteXScreenSaver(WithoutXScreenSaverProgram, program);
  return changes;
}

std::string ShortFileName(const std::string& name) {
  const std::string ext = FileExtension(name);
  const std::string base = FileBaseName(name);
  if (base.find(' ') != std::string::npos) {
    std::string packed;
    for (const char c : base)
      if (c != ' ') packed += c;
    return (Utf8Length(packed) <= 8 ? packed : Utf8Prefix(packed, 6)) + "~1" + ext;
  }
  if (Utf8Length(base) <= 8) return name;
  return Utf8Prefix(base, 6) + "~1" + ext;
}

}  // namespace dorix::platform
