#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace dorix::installer {

// The installer script language, as far as our builder writes it: the sections
// [Setup], [Files], [Registry], [INI] and [Icons]; "Name: value; ..." parameter lines
// (values bare or in double quotes, "" standing for one quote); the constants {sys}
// {pf} {app} {win} {group} {userdesktop} ({{ standing for one brace); blank lines and
// ';' comments. Anything else is refused with the number of the line that holds it.
//
// Values that name places on the installing machine must start with a constant and
// must not climb out of it with "..": a script cannot make an installer write
// anywhere but its own places.

class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& what);
  int Line() const { return line_; }

 private:
  int line_;
};

struct FileEntry {
  int line = 0;
  std::string source;    // a path on the building machine, taken as it is
  std::string destDir;   // a place, e.g. {sys}\ or {app}\sample
  std::string destName;  // empty: the source's own file name
  bool neverUninstall = false;
  bool isReadme = false;
};

struct RegistryEntry {
  int line = 0;
  std::string subkey;  // below HKCU
  std::string valueName;
  std::string valueData;
  bool deleteKeyOnUninstall = false;
};

struct IniEntry {
  int line = 0;
  std::string filename;  // a place
  std::string section;
  std::string key;
  std::string value;
};

struct IconEntry {
  int line = 0;
  std::string name;      // a place: the launcher
  std::string filename;  // a place: what it starts
};

struct SetupScript {
  std::string appName;
  std::string appVerName;
  std::string defaultDirName;
  std::string defaultGroupName;
  std::string outputDir;           // empty: the script's own folder
  std::string outputBaseFilename;  // empty: "setup"
  std::vector<FileEntry> files;
  std::vector<RegistryEntry> registry;
  std::vector<IniEntry> ini;
  std::vector<IconEntry> icons;
};

// Throws ScriptError at the first line outside the subset. Values come back with
// their quotes removed; constants stay unexpanded (see Places.h).
SetupScript ParseSetupScript(const std::string& text);

// The script back as text in the same subset (CRLF lines); parsing it gives the same
// script, line numbers aside.
std::string FormatSetupScript(const SetupScript& script);

}  // namespace dorix::installer
