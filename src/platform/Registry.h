#pragma once

#include <optional>
#include <string>

namespace dorix {

// The per-user registry stands in as an INI file: one section per key path below
// HKEY_CURRENT_USER (without the leading backslash), "@" naming a key's default value.
// A key "opens" when its section exists.
namespace registry {

// $XDG_CONFIG_HOME/dorixsaver/registry.ini, or ~/.config/dorixsaver/registry.ini.
std::string FilePath();
// $XDG_CONFIG_HOME (else ~/.config) with a trailing slash.
std::string ConfigHome();
// $XDG_CONFIG_HOME/dorixsaver/ with a trailing slash (the installers' {win}).
std::string ConfigFolder();

// Key paths may be given with or without a leading backslash.
bool KeyExists(const std::string& keyPath);
std::optional<std::string> ReadString(const std::string& keyPath, const std::string& valueName);
std::optional<int> ReadInteger(const std::string& keyPath, const std::string& valueName);
// Creates the key when needed; throws IniWriteError when registry.ini cannot be written.
void WriteString(const std::string& keyPath, const std::string& valueName, const std::string& value);
void DeleteKey(const std::string& keyPath);

}  // namespace registry
}  // namespace dorix
