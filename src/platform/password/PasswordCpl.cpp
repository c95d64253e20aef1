// PASSWORD.CPL: the show asks it whether the user may leave.
#include <QApplication>
#include <QWidget>
#include <cstdint>

#include "platform/WindowId.h"
#include "platform/password/PasswordDialogs.h"
#include "platform/password/PasswordStore.h"

extern "C" __attribute__((visibility("default"))) int VerifyScreenSavePwd(dorix::WindowId window) {
  try {
    if (!dorix::password::HasPassword()) return 1;
    if (!QApplication::instance()) return 0;  // nobody to ask: stay locked
    QWidget* owner = QWidget::find(static_cast<WId>(window));
    return dorix::password::AskToUnlock(owner) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
