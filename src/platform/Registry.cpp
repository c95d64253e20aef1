/*
 * Stands INI sections in for registry keys: a key path becomes a section name, and an empty value
 * name becomes the key "@". Reads use the user's registry.ini when it has the section, and
 * otherwise the first file under XDG_CONFIG_DIRS that has it. Writes go only to the user's file,
 * and a system key's values are copied in first so the user's section replaces it completely.
 */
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
  // A registry file this store creates is readable and writable by its owner only.
  f.SetCreateMode(0600);
  return f;
}

// The first system file that has the key.
std::optional<IniFile> SystemKey(const std::string& section) {
  for (const std::string& path : SystemFilePaths()) {
    IniFile f(path);
    // Files are tried in list order, so an earlier folder shadows a later one.
    if (f.SectionExists(section)) return f;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> SystemFilePaths() {
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  const std::string list = dirs && *dirs ? dirs : "/etc/xdg";
  std::vector<std::string> paths;
  // at runs up to list.size() inclusive, so a trailing empty entry is visited and then skipped.
  // For example, "/etc/xdg:rel:/opt/" yields "/etc/xdg/dorixsaver/registry.ini" and
  // "/opt/dorixsaver/registry.ini".
  for (size_t at = 0; at <= list.size();) {
    size_t end = list.find(':', at);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(at, end - at);
    // Relative entries are invalid and ignored, as XDG_CONFIG_DIRS is defined.
    if (!folder.empty() && folder.front() == '/') {
      if (folder.back() != '/') folder += '/';
      paths.push_back(folder + "dorixsaver/registry.ini");
    }
    at = end + 1;
  }
  return paths;
}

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
  const std::string section = Section(keyPath);
  return Open().SectionExists(section) || SystemKey(section).has_value();
}

std::optional<std::string> ReadString(const std::string& keyPath, const std::string& valueName) {
  const std::string section = Section(keyPath);
  const IniFile user = Open();
  // Once the user's file has the section, a value missing from it is not looked up in the system
  // files.
  if (user.SectionExists(section)) return user.Value(section, Name(valueName));
  if (const std::optional<IniFile> system = SystemKey(section))
    return system->Value(section, Name(valueName));
  return std::nullopt;
}

std::optional<int> ReadInteger(const std::string& keyPath, const std::string& valueName) {
  const auto v = ReadString(keyPath, valueName);
  if (!v) return std::nullopt;
  return ParseIniInteger(*v);
}

void WriteString(const std::string& keyPath, const std::string& valueName, const std::string& value) {
  // A folder that cannot be made shows up as the write error below.
  platform::MakeFolders(ConfigFolder(), 0700);
  const std::string section = Section(keyPath);
  IniFile f = Open();
  IniFile::Batch batch(f);
  // Without this copy, the new user section would hide every other value of the system key from
  // later reads.
  if (!f.SectionExists(section))
    if (const std::optional<IniFile> system = SystemKey(section))
      for (const auto& [name, old] : system->ReadSectionValues(section)) f.WriteString(section, name, old);
  f.WriteString(section, Name(valueName), value);
  batch.Commit();
}

void DeleteKey(const std::string& keyPath) {
  Open().EraseSection(Section(keyPath));
}

}  // namespace dorix::registry
