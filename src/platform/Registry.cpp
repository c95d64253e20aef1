#include "platform/Registry.h"

#include <cstdlib>

#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

namespace dorix::registry {

namespace {

std::string Section(const std::string& keyPath) {
  size_t b = 0;
  while (b < keyPath.size() && keyPath[b] == '\\') ++b;
  std::string s = keyPath.substr(b);
  while (!s.empty() && s.back() == '\\') s.pop_back();
  return s;
}

std::string Name(const std::string& valueName) {
  return valueName.empty() ? "@" : valueName;
}

IniFile Open() {
  IniFile f(FilePath());
  f.SetCreateMode(0600);
  return f;
}

}  // namespace

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/.config";
  }
  if (base.empty() || base.back() != '/') base += '/';
  return base;
}

std::string ConfigFolder() {
  return platform::ConfigFolder();
}

std::string FilePath() {
  return ConfigFolder() + "registry.ini";
}

bool KeyExists(const std::string& keyPath) {
  return Open().SectionExists(Section(keyPath));
}

std::optional<std::string> ReadString(const std::string& keyPath, const std::string& valueName) {
  return Open().Value(Section(keyPath), Name(valueName));
}

std::optional<int> ReadInteger(const std::string& keyPath, const std::string& valueName) {
  const auto v = ReadString(keyPath, valueName);
  if (!v) return std::nullopt;
  return ParseIniInteger(*v);
}

void WriteString(const std::string& keyPath, const std::string& valueName, const std::string& value) {
  // A folder that cannot be made shows up as the write error below.
  platform::MakeFolders(ConfigFolder(), 0700);
  IniFile f = Open();
  f.WriteString(Section(keyPath), Name(valueName), value);
}

void DeleteKey(const std::string& keyPath) {
  Open().EraseSection(Section(keyPath));
}

}  // namespace dorix::registry
