/*
 * Records a program as the active screen saver in system.INI's [boot] SCRNSAVE.EXE and keeps
 * XScreenSaver's programs: list in step, or undoes both. MakeActiveSaver and ForgetSaver first
 * change system.INI through IniFile. They then pass the text rewrite to RewriteXScreenSaver, with
 * WithXScreenSaverProgram or WithoutXScreenSaverProgram, and collect what happened in one
 * SaverChanges. ShortFileName counts UTF-8 characters, not bytes, when it cuts names.
 */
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
  // Binary mode keeps line endings as they are, so the rewrite changes only what it means to.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return in.good() || in.eof();
}

// Creates each prefix that ends before a '/', then the whole path, ignoring every mkdir error, so
// a failure only shows when the later write fails; "/a/b/" gives mkdir "/a", "/a/b", then "/a/b/".
void MakeFolders(const std::string& folder) {
  for (size_t i = 1; i <= folder.size(); ++i)
    if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0700);
}

// Each step takes one lead byte and then its continuation bytes (10xxxxxx), so a character is
// never split: "Ünïcode" with 3 gives "Ünï", 5 bytes.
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
  // Counts the bytes that are not continuation bytes, which is the character count of valid UTF-8.
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Only a user of XScreenSaver has the file; nobody else gets one. Says what it did, or
// why it could not.
void RewriteXScreenSaver(std::string (*change)(const std::string&, const std::string&),
                         const std::string& program, bool adding, SaverChanges& changes) {
  const std::string path = XScreenSaverPath();
  struct stat st {};
  // With no file there is no XScreenSaver user, and the function returns with no warning.
  if (stat(path.c_str(), &st) != 0) return;
  std::string text;
  if (!ReadWhole(path, text)) {
    changes.warning = "Cannot read " + path + ": XScreenSaver's list was left as it was.";
    return;
  }
  // Checked only when adding; a removal goes ahead for any path.
  if (adding && !XScreenSaverEntry(program)) {
    changes.warning = "XScreenSaver cannot list " + program + ": its path holds a line break.";
    return;
  }
  const std::string changed = change(text, program);
  // Text that is already as wanted is not rewritten, so xscreensaver stays false.
  if (changed == text) return;
  try {
    WriteFileAtomically(path, changed, 0644);
    changes.xscreensaver = true;
  } catch (const IniWriteError& e) {
    changes.warning = std::string(e.what()) + ": XScreenSaver's list was left as it was.";
  }
}

}  // namespace

std::string SystemIniPath() {
  return registry::ConfigFolder() + "system.INI";
}

std::string XScreenSaverPath() {
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.xscreensaver";
}

SaverChanges MakeActiveSaver(const std::string& program, const std::string& systemIniValue) {
  SaverChanges changes;
  // The configuration folder may not exist yet, and IniFile writes into it.
  MakeFolders(registry::ConfigFolder());
  IniFile ini(SystemIniPath());
  ini.WriteString(kBoot, kScrnSave, systemIniValue.empty() ? program : systemIniValue);
  // Reached only when WriteString returned; an IniWriteError leaves MakeActiveSaver before
  // XScreenSaver's file is touched.
  changes.systemIni = true;
  RewriteXScreenSaver(WithXScreenSaverProgram, program, true, changes);
  return changes;
}

SaverChanges ForgetSaver(const std::string& program, const std::string& systemIniValue) {
  SaverChanges changes;
  IniFile ini(SystemIniPath());
  const auto current = ini.Value(kBoot, kScrnSave);
  // Removes the entry only while it still names this program, so a different saver made active
  // since then stays.
  if (current && (*current == program || (!systemIniValue.empty() && *current == systemIniValue))) {
    ini.DeleteKey(kBoot, kScrnSave);
    changes.systemIni = true;
  }
  RewriteXScreenSaver(WithoutXScreenSaverProgram, program, false, changes);
  return changes;
}

std::string ShortFileName(const std::string& name, int number) {
  const std::string ext = FileExtension(name);
  const std::string base = FileBaseName(name);
  const std::string tilde = "~" + std::to_string(number);
  // Blanks always force the "~number" form: "A B.scr" gives "AB~1.scr". "My Photo Show.scr" packs
  // to "MyPhotoShow", which is 11 characters, so it is cut to 8 - 2 = 6: "MyPhot~1.scr".
  if (base.find(' ') != std::string::npos) {
    std::string packed;
    for (const char c : base)
      if (c != ' ') packed += c;
    return (Utf8Length(packed) <= 8 ? packed : Utf8Prefix(packed, 8 - tilde.size())) + tilde + ext;
  }
  // A blank-free base of up to eight characters comes back whole; number is not used.
  if (Utf8Length(base) <= 8) return name;
  return Utf8Prefix(base, 8 - tilde.size()) + tilde + ext;
}

}  // namespace dorix::platform
