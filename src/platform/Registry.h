#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dorix {

// The per-user registry stands in as an INI file: one section per key path below
// HKEY_CURRENT_USER (without the leading backslash), "@" naming a key's default value.
// A key "opens" when its section exists.
//
// An administrator may give every user keys (a saver laid down for all of them, its
// installation folder) in the system's registry.ini of the same form, in
// $XDG_CONFIG_DIRS/dorixsaver/ (/etc/xdg/dorixsaver/ by default). A key the user has
// is read from the user's file alone; a key the user lacks, from the first system file
// that has it. Writes go to the user's file only: a write to a key the user lacks
// starts the user's key from the system's values, and the user's key wins from then on.
namespace registry {

// $XDG_CONFIG_HOME/dorixsaver/registry.ini, or ~/.config/dorixsaver/registry.ini.
std::string FilePath();
// The system's registry files, in the order they are read: registry.ini in
// dorixsaver/ of each folder of $XDG_CONFIG_DIRS (else /etc/xdg).
std::vector<std::string> SystemFilePaths();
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
// Deletes the user's key; a key of the system's stays.
void DeleteKey(const std::string& keyPath);

}  // namespace registry
}  // namespace dorix
