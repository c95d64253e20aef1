#pragma once

#include <string>

namespace dorix {

// What keeps path from being read as a settings file: "does not exist", "is a
// directory", "is not a regular file", "cannot be read" or "is not a text file" (it
// holds NUL bytes, as pictures and programs do). Empty when it can be read.
std::string SettingsFileProblem(const std::string& path);

}  // namespace dorix
