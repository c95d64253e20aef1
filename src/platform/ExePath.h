#pragma once

#include <string>

namespace dorix::platform {

// The real path of the running executable.
std::string ExecutablePath();
// The folder that stands in for the system folder: where the program's own
// modules (mpegdll.dll, PASSWORD.CPL, MPR.DLL) lie. Ends in '/'.
std::string SystemFolder();
// Tests put their own modules somewhere else; empty restores the program's folder.
void UseSystemFolder(const std::string& folder);

}  // namespace dorix::platform
