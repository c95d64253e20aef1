// MPR.DLL: the password change asked for with /a, before the program has any window.
#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/WindowId.h"
#include "platform/password/PasswordDialogs.h"

namespace {

// Qt needs somewhere to show a dialog. An explicit QT_QPA_PLATFORM counts, whatever plugin it
// names; otherwise a non-empty DISPLAY does. An empty variable counts as unset.
bool CanShowWindows() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

}  // namespace

// Returns 0 when a new password was stored. It returns 1 when the user cancelled, the store
// refused, there is no display, or anything threw. The last two parameters are ignored.
extern "C" __attribute__((visibility("default"))) unsigned long PwdChangePasswordA(const char* regKeyName,
                                                                                   dorix::WindowId host,
                                                                                   unsigned long,
                                                                                   unsigned long) {
  try {
    std::unique_ptr<QApplication> app;
    // A caller that already runs an application keeps it; otherwise one is made here and destroyed
    // on return.
    if (!QApplication::instance()) {
      if (!CanShowWindows()) return 1;
      // Static because QApplication keeps using argc and argv for as long as it lives.
      static int argc = 1;
      static char name[] = "dorixsaver";
      static char* argv[] = {name, nullptr};
      app = std::make_unique<QApplication>(argc, argv);
    }
    // The display settings that asked keep the dialog on top of their own window.
    QWidget anchor;
    QWidget* owner = nullptr;
    if (host != 0) {
      // The anchor needs a native handle before it can be made transient for the host's foreign
      // window. With host 0 the dialog has no owner.
      anchor.setAttribute(Qt::WA_NativeWindow);
      anchor.winId();
      if (QWindow* foreign = QWindow::fromWinId(static_cast<WId>(host)))
        anchor.windowHandle()->setTransientParent(foreign);
      owner = &anchor;
    }
    (void)regKeyName;
    return dorix::password::AskForNewPassword(owner) ? 0 : 1;
  } catch (...) {
    return 1;
  }
}
