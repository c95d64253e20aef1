/*
 * Parses the installer script subset into a SetupScript and writes one back as text. Parsing goes
 * line by line, keeping track of the current section. [Setup] lines go to ParseDirective through
 * the kSetup table. Every other section goes to the one templated ParseEntry, driven by a
 * SectionLayout that ties each parameter name to a value Kind and a member pointer of its entry
 * type. Every value passes CheckValue for its Kind before it is stored. FormatSetupScript walks
 * the same tables, so the parser and the formatter agree on names and order; each error is a
 * ScriptError that carries its line.
 */
#include "installer/SetupScript.h"

#include <strings.h>

#include <functional>
#include <optional>

#include "base/Text.h"
#include "installer/CompilerProtocol.h"
#include "installer/Places.h"

namespace dorix::installer {

// The message starts with "Line N: " for display, and the bare number is kept for Line().
ScriptError::ScriptError(int line, const std::string& what)
    : std::runtime_error("Line " + std::to_string(line) + ": " + what), line_(line) {}

namespace {

// The comparison ignores ASCII case, so section, directive, parameter, flag and fixed-value names
// all match without regard to case: "destdir" matches DestDir.
bool Same(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b) == 0;
}

// How a value is checked.
enum class Kind {
  Machine,     // a path or text of the building machine: no constants
  Text,        // may hold constants
  Place,       // must start with a constant and stay inside it
  FileName,    // a bare file name
  IniSection,  // a section name of an INI file (registry.ini too)
  IniKey,      // a key name of one
};

// The names of the constants a value holds, in order; "{{" is a brace of its own text.
std::vector<std::string> ConstantsIn(const std::string& value, int line) {
  std::vector<std::string> names;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '{') continue;
    // Only an opening brace is doubled to escape it. In "{app}\{{x}" the "{{" is skipped, so the
    // names are just ["app"], and a lone '}' passes as text.
    if (i + 1 < value.size() && value[i + 1] == '{') {
      ++i;
      continue;
    }
    const size_t close = value.find('}', i);
    if (close == std::string::npos) throw ScriptError(line, "unclosed constant in \"" + value + "\"");
    names.push_back(value.substr(i + 1, close - i - 1));
    i = close;
  }
  return names;
}

// Each constant must be a place PlaceNamed knows. An empty "{}" gives the name "" and is checked
// the same way.
void CheckConstants(const std::string& value, int line) {
  for (const std::string& name : ConstantsIn(value, line))
    if (!PlaceNamed(name)) throw ScriptError(line, "unknown constant {" + name + "}");
}

void CheckPlace(const std::string& value, int line) {
  // The first character must open a real constant, not the "{{" escape, so "", "app\x" and
  // "{{app}" are all refused.
  if (value.empty() || value[0] != '{' || value.rfind("{{", 0) == 0)
    throw ScriptError(line, "\"" + value + "\" must start with a constant such as {app}");
  // Climbing out of a place with ".." is refused wherever it appears.
  size_t start = 0;
  // The test is "<=" so the segment after the last separator is checked too. "{app}\..\x" splits
  // into "{app}", ".." and "x" and is refused, while "..." is an ordinary name.
  while (start <= value.size()) {
    size_t end = value.find_first_of("\\/", start);
    if (end == std::string::npos) end = value.size();
    if (value.compare(start, end - start, "..") == 0)
      throw ScriptError(line, "\"" + value + "\" climbs out of its folder with \"..\"");
    start = end + 1;
  }
}

void CheckValue(const std::string& value, Kind kind, int line) {
  // Control characters are refused for every kind. Machine values then skip the constant checks,
  // so braces in a source path are taken literally.
  if (!ScriptCanCarry(value)) throw ScriptError(line, "control character in a value");
  if (kind == Kind::Machine) return;
  CheckConstants(value, line);
  if (kind == Kind::Place) CheckPlace(value, line);
  // A file name may hold no constants at all, not even known ones, and no separators. It also
  // cannot be "." or "..", which would name a folder rather than a file.
  if (kind == Kind::FileName &&
      (!ConstantsIn(value, line).empty() || value.find_first_of("\\/") != std::string::npos || value == "." ||
       value == ".."))
    throw ScriptError(line, "\"" + value + "\" is not a plain file name");
  // A ']' would end the header line early once the section is written into an INI file.
  if (kind == Kind::IniSection && value.find(']') != std::string::npos)
    throw ScriptError(line, "\"" + value + "\" cannot hold ]");
  // An '=' would split the key from its value, and a leading '[' or ';' would read back as a
  // header or a comment.
  if (kind == Kind::IniKey &&
      (value.find('=') != std::string::npos || value.starts_with("[") || value.starts_with(";")))
    throw ScriptError(line, "\"" + value + "\" cannot be a key name");
}

// "Name: value; Name: "value"; ..." into name/value pairs in their order.
std::vector<std::pair<std::string, std::string>> SplitParams(const std::string& text, int line) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t i = 0;
  const size_t n = text.size();
  auto skipBlanks = [&] {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  while (true) {
    skipBlanks();
    if (i >= n) break;
    const size_t colon = text.find(':', i);
    if (colon == std::string::npos) throw ScriptError(line, "expected \"Name: value\"");
    const std::string name = Trim(text.substr(i, colon - i));
    // The name is all text up to the first ':'. Refusing blanks, ';' and quotes in it stops "a; b:
    // x" from being misread as one parameter.
    if (name.empty() || name.find_first_of(" \t;\"") != std::string::npos)
      throw ScriptError(line, "malformed parameter name \"" + name + "\"");
    i = colon + 1;
    skipBlanks();
    std::string value;
    if (i < n && text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            value += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        value += text[i++];
      }
      if (!closed) throw ScriptError(line, "unclosed quote in parameter " + name);
      skipBlanks();
      // After the closing quote only blanks may come before the ';' or the end of the line.
      if (i < n && text[i] != ';') throw ScriptError(line, "text after the quoted value of " + name);
    } else {
      const size_t semi = text.find(';', i);
      const size_t end = semi == std::string::npos ? n : semi;
      value = Trim(text.substr(i, end - i));
      if (value.find('"') != std::string::npos) throw ScriptError(line, "stray quote in parameter " + name);
      i = end;
    }
    out.emplace_back(name, value);
    // Stepping past the ';' lets a trailing "; " end the loop without adding an empty pair.
    if (i < n) ++i;  // the ';'
  }
  return out;
}

// Binding each name to a member pointer is what lets one ParseEntry fill FileEntry, RegistryEntry,
// IniEntry and IconEntry alike.
template <typename Entry>
struct ParamLayout {
  const char* name;
  bool required;
  Kind kind;
  std::string Entry::*field;
};

template <typename Entry>
struct FlagLayout {
  const char* name;
  bool Entry::*field;
};

// What each parameter section accepts, with the fixed values it allows.
struct FixedParam {
  const char* name;
  const char* value;
};

template <typename Entry>
struct SectionLayout {
  const char* name;
  std::vector<ParamLayout<Entry>> params;
  std::vector<FlagLayout<Entry>> flags;
  std::vector<FixedParam> fixed;
  // This points to the SetupScript vector that each parsed entry of the section is appended to.
  std::vector<Entry> SetupScript::*entries;
};

const SectionLayout<FileEntry> kFiles{
    "Files",
    {{"Source", true, Kind::Machine, &FileEntry::source},
     {"DestDir", true, Kind::Place, &FileEntry::destDir},
     {"DestName", false, Kind::FileName, &FileEntry::destName}},
    {{"uninsneveruninstall", &FileEntry::neverUninstall}, {"isreadme", &FileEntry::isReadme}},
    {},
    &SetupScript::files};

const SectionLayout<RegistryEntry> kRegistry{"Registry",
                                             {{"Subkey", true, Kind::IniSection, &RegistryEntry::subkey},
                                              {"ValueName", false, Kind::IniKey, &RegistryEntry::valueName},
                                              {"ValueData", false, Kind::Text, &RegistryEntry::valueData}},
                                             {{"uninsdeletekey", &RegistryEntry::deleteKeyOnUninstall}},
                                             {{"Root", "HKCU"}, {"ValueType", "string"}},
                                             &SetupScript::registry};

const SectionLayout<IniEntry> kIni{"INI",
                                   {{"Filename", true, Kind::Place, &IniEntry::filename},
                                    {"Section", true, Kind::IniSection, &IniEntry::section},
                                    {"Key", true, Kind::IniKey, &IniEntry::key},
                                    {"String", false, Kind::Text, &IniEntry::value}},
                                   {},
                                   {},
                                   &SetupScript::ini};

const SectionLayout<IconEntry> kIcons{
    "Icons",
    {{"Name", true, Kind::Place, &IconEntry::name}, {"Filename", true, Kind::Place, &IconEntry::filename}},
    {},
    {},
    &SetupScript::icons};

template <typename Entry>
void ParseEntry(const SectionLayout<Entry>& layout, const std::string& text, int line, SetupScript& script) {
  Entry entry;
  entry.line = line;
  // seen holds the params first, then the fixed ones, and its last slot stands for Flags. For
  // kRegistry that makes 6 slots: Subkey, ValueName and ValueData at 0–2, Root at 3, ValueType at
  // 4, Flags at 5.
  std::vector<bool> seen(layout.params.size() + layout.fixed.size() + 1, false);
  for (const auto& [name, value] : SplitParams(text, line)) {
    bool known = false;
    for (size_t p = 0; p < layout.params.size() && !known; ++p) {
      if (!Same(name, layout.params[p].name)) continue;
      known = true;
      if (seen[p]) throw ScriptError(line, "parameter " + name + " given twice");
      seen[p] = true;
      CheckValue(value, layout.params[p].kind, line);
      entry.*layout.params[p].field = value;
    }
    for (size_t f = 0; f < layout.fixed.size() && !known; ++f) {
      if (!Same(name, layout.fixed[f].name)) continue;
      known = true;
      // The fixed value is compared without regard to case, so "hkcu" passes, but it is never
      // stored.
      if (!Same(value, layout.fixed[f].value))
        throw ScriptError(
            line, (name + " must be ").append(layout.fixed[f].value).append(", not \"").append(value) + "\"");
      seen[layout.params.size() + f] = true;
    }
    if (!known && Same(name, "Flags")) {
      known = true;
      if (seen.back()) throw ScriptError(line, "parameter " + name + " given twice");
      seen.back() = true;
      size_t i = 0;
      // Flags are words separated by kBlanks, and each must be known to the section. A repeated
      // flag only sets its field true again, and an empty Flags value sets nothing.
      while (i < value.size()) {
        const size_t b = value.find_first_not_of(kBlanks, i);
        if (b == std::string::npos) break;
        size_t e = value.find_first_of(kBlanks, b);
        if (e == std::string::npos) e = value.size();
        const std::string flag = value.substr(b, e - b);
        bool ok = false;
        for (const auto& f : layout.flags)
          if (Same(flag, f.name)) entry.*f.field = ok = true;
        if (!ok) throw ScriptError(line, "unknown flag \"" + flag + "\" in [" + layout.name + "]");
        i = e;
      }
    }
    if (!known) throw ScriptError(line, "unknown parameter \"" + name + "\" in [" + layout.name + "]");
  }
  // Presence is checked only after all the pairs are read, so parameters may come in any order.
  // Optional ones that are absent stay empty.
  for (size_t p = 0; p < layout.params.size(); ++p)
    if (layout.params[p].required && !seen[p])
      throw ScriptError(line, std::string("missing ") + layout.params[p].name);
  for (size_t f = 0; f < layout.fixed.size(); ++f)
    if (!seen[layout.params.size() + f])
      throw ScriptError(line, std::string("missing ") + layout.fixed[f].name);
  (script.*layout.entries).push_back(std::move(entry));
}

struct SetupDirective {
  const char* name;
  Kind kind;
  std::string SetupScript::*field;
};

// The order of this table is both the index into seenDirectives and the order FormatSetupScript
// writes the directives in.
const SetupDirective kSetup[] = {
    {"AppName", Kind::Text, &SetupScript::appName},
    {"AppVerName", Kind::Text, &SetupScript::appVerName},
    {"DefaultDirName", Kind::Place, &SetupScript::defaultDirName},
    {"DefaultGroupName", Kind::FileName, &SetupScript::defaultGroupName},
    {"OutputDir", Kind::Machine, &SetupScript::outputDir},
    {"OutputBaseFilename", Kind::Machine, &SetupScript::outputBaseFilename},
};

// Only a value wrapped in quotes at both ends is unquoted, with "" inside turned into one quote.
// `AppName="a ""b"""` gives a "b". An unwrapped value keeps any quotes as they stand.
void ParseDirective(const std::string& text, int line, SetupScript& script, std::vector<bool>& seen) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) throw ScriptError(line, "expected \"Directive=value\" in [Setup]");
  const std::string name = Trim(text.substr(0, eq));
  std::string value = Trim(text.substr(eq + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    const std::string inner = value.substr(1, value.size() - 2);
    value.clear();
    for (size_t i = 0; i < inner.size(); ++i) {
      if (inner[i] == '"' && (i + 1 >= inner.size() || inner[i + 1] != '"'))
        throw ScriptError(line, "stray quote in " + name);
      value += inner[i];
      // Step over the second quote of a doubled pair so it is not taken for a stray one.
      if (inner[i] == '"') ++i;
    }
  }
  for (size_t d = 0; d < std::size(kSetup); ++d) {
    if (!Same(name, kSetup[d].name)) continue;
    // seen lives for the whole parse, so a directive repeated in a second [Setup] section is
    // refused too.
    if (seen[d]) throw ScriptError(line, name + " given twice");
    seen[d] = true;
    CheckValue(value, kSetup[d].kind, line);
    script.*kSetup[d].field = value;
    return;
  }
  throw ScriptError(line, "unknown directive \"" + name + "\" in [Setup]");
}

enum class Section { None, Setup, Files, Registry, Ini, Icons };

struct SectionName {
  Section section;
  const char* name;
};

// Taking the names from the layouts keeps the headers the parser accepts the same as the ones the
// formatter writes.
const SectionName kSections[] = {{Section::Setup, "Setup"},
                                 {Section::Files, kFiles.name},
                                 {Section::Registry, kRegistry.name},
                                 {Section::Ini, kIni.name},
                                 {Section::Icons, kIcons.name}};

}  // namespace

SetupScript ParseSetupScript(const std::string& text) {
  SetupScript script;
  std::vector<bool> seenDirectives(std::size(kSetup), false);
  int setupLine = 0;
  Section current = Section::None;
  size_t pos = 0;
  int line = 0;
  // A leading UTF-8 byte order mark is skipped so that it does not end up in the first line.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) pos = 3;
  while (pos < text.size()) {
    // The line is counted before blank and comment lines are skipped, so the numbers in errors
    // match the lines of the file.
    ++line;
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(pos, end - pos);
    pos = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string t = Trim(raw);
    // Only a line whose first non-blank character is ';' is a comment. A ';' later in a line is
    // data.
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      if (t.back() != ']') throw ScriptError(line, "malformed section header \"" + t + "\"");
      const std::string name = Trim(t.substr(1, t.size() - 2));
      // A section may appear again, and its entries are added after the earlier ones.
      current = Section::None;
      for (const auto& s : kSections)
        if (Same(name, s.name)) current = s.section;
      if (current == Section::None) throw ScriptError(line, "unknown section [" + name + "]");
      if (current == Section::Setup && setupLine == 0) setupLine = line;
      continue;
    }
    switch (current) {
      case Section::None:
        throw ScriptError(line, "text outside any section");
      case Section::Setup:
        ParseDirective(t, line, script, seenDirectives);
        break;
      case Section::Files:
        ParseEntry(kFiles, t, line, script);
        break;
      case Section::Registry:
        ParseEntry(kRegistry, t, line, script);
        break;
      case Section::Ini:
        ParseEntry(kIni, t, line, script);
        break;
      case Section::Icons:
        ParseEntry(kIcons, t, line, script);
        break;
    }
  }
  const int where = setupLine ? setupLine : std::max(line, 1);
  if (script.appName.empty()) throw ScriptError(where, "[Setup] needs AppName");
  if (script.defaultDirName.empty()) throw ScriptError(where, "[Setup] needs DefaultDirName");
  // {app} is made from this, so it must lie in {pf} and cannot name itself.
  const std::string& dir = script.defaultDirName;
  // DefaultDirName passed CheckPlace, so it starts with a closed constant, and this takes that
  // constant's name: "{pf}\Saver" gives "pf".
  if (PlaceNamed(dir.substr(1, dir.find('}') - 1)) != Place::Pf)
    throw ScriptError(where, "DefaultDirName must lie in {pf}");
  // {app} is refused anywhere in the value, not only at its start.
  for (const std::string& name : ConstantsIn(dir, where))
    if (PlaceNamed(name) == Place::App) throw ScriptError(where, "DefaultDirName cannot use {app}");
  return script;
}

namespace {

// Fixed parameters are written first, then each required parameter, then optional ones only when
// non-empty, then the flags joined by spaces. An empty optional value reads back as absent, so a
// second parse gives the same entry.
template <typename Entry>
std::string FormatEntry(const SectionLayout<Entry>& layout, const Entry& e) {
  std::string out;
  auto add = [&](const std::string& param) { out += (out.empty() ? "" : "; ") + param; };
  for (const auto& f : layout.fixed) add(std::string(f.name) + ": " + f.value);
  for (const auto& p : layout.params)
    if (p.required || !(e.*p.field).empty())
      add(std::string(p.name) + ": " + ScriptQuoted(e.*p.field, Braces::AsTheyAre));
  std::string flags;
  for (const auto& f : layout.flags)
    if (e.*f.field) flags += (flags.empty() ? "" : " ") + std::string(f.name);
  if (!flags.empty()) add("Flags: " + flags);
  return out + "\r\n";
}

template <typename Entry>
std::string FormatSection(const SectionLayout<Entry>& layout, const SetupScript& script) {
  std::string out = std::string("[") + layout.name + "]\r\n";
  for (const Entry& e : script.*layout.entries) out += FormatEntry(layout, e);
  return out;
}

}  // namespace

// A directive is written only when it is non-empty, but every section header is written even with
// no entries. Sections come in the order Files, Registry, INI, Icons.
std::string FormatSetupScript(const SetupScript& script) {
  std::string out = "[Setup]\r\n";
  for (const auto& d : kSetup)
    if (!(script.*d.field).empty())
      out += std::string(d.name) + "=" + ScriptQuoted(script.*d.field, Braces::AsTheyAre) + "\r\n";
  out += FormatSection(kFiles, script);
  out += FormatSection(kRegistry, script);
  out += FormatSection(kIni, script);
  out += FormatSection(kIcons, script);
  return out;
}

}  // namespace dorix::installer
