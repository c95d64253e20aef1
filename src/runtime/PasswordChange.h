#pragma once

#include "runtime/RunMode.h"

namespace dorix {

// Asks the system's MPR.DLL to change the screen-saver password. Every failure on
// the way (module or entry missing, anything thrown) is silent.
void ChangePassword(WindowId host);

// The entry MPR.DLL exports.
using PwdChangePasswordFn = unsigned long (*)(const char* regKeyName, WindowId host, unsigned long reserved1,
                                              unsigned long reserved2);

}  // namespace dorix
