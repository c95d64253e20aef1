#include "runtime/PasswordChange.h"

#include "platform/ExePath.h"
#include "platform/Module.h"

namespace dorix {

void ChangePassword(WindowId host) {
  try {
    const std::string file = platform::FindFileIgnoringCase(platform::SystemFolder(), "MPR.DLL");
    if (file.empty()) return;
    platform::Module mpr(file);
    if (auto fn = reinterpret_cast<PwdChangePasswordFn>(mpr.Symbol("PwdChangePasswordA")))
      fn("SCRSAVE", host, 0, 0);
  } catch (...) {
    // A module that cannot be loaded changes nothing, as a missing one does: the
    // password stays as it was and the dialog it would show never opens.
  }
}

}  // namespace dorix
