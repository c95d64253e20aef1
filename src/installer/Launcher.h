#pragma once

#include <string>

namespace dorix::installer {

// A desktop-entry launcher (a .desktop file) named name that starts target: a program
// when runs, else the file is opened with the desktop's handler (xdg-open).
std::string DesktopEntry(const std::string& name, const std::string& target, bool runs);

}  // namespace dorix::installer
