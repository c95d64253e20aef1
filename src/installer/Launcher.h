#pragma once

#include <string>
#include <vector>

namespace dorix::installer {

// A desktop-entry launcher (a .desktop file) named name that starts target with the
// arguments: a program when runs, else the file is opened with the desktop's handler
// (xdg-open).
std::string DesktopEntry(const std::string& name, const std::string& target, bool runs,
                         const std::vector<std::string>& arguments = {});

// True when the text is a desktop entry whose command starts something below folder: a
// launcher an installation laid down, as opposed to one of the user's own.
bool LaunchesFrom(const std::string& entry, const std::string& folder);

}  // namespace dorix::installer
