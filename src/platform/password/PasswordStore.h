#pragma once

#include <string>

namespace dorix::password {

// The screen-saver password lives in registry.ini under [Control Panel\desktop] as a
// crypt(3) hash; "ScreenSaveUsePassword" says whether a show asks for it.

// Stores the hash of plain and switches the check on; an empty password removes it and
// switches the check off. Throws IniWriteError when registry.ini cannot be written.
void SetPassword(const std::string& plain);
bool HasPassword();
// True when plain matches, or when no password has been set.
bool Verify(const std::string& plain);

}  // namespace dorix::password
