/*
 * Desktop picks its backend on first use and caches it in an atomic: X11 when X11Desktop returns
 * one, else a dummy that answers 0 or false and does nothing. UseDesktop replaces that choice, and
 * a separate atomic flag records whether a saver runs.
 */
#include "platform/Desktop.h"

#include <atomic>
#include <cstdlib>

namespace dorix::platform {

const DesktopBackend* X11Desktop();  // X11Desktop.cpp; nullptr without a display

namespace {

WindowId NoWindow() {
  return 0;
}
void NoActivation(WindowId) {}
bool NoSize(WindowId, int*, int*) {
  return false;
}
void NoReset() {}
void NoTaskbarHint(WindowId) {}

const DesktopBackend kDummy{"dummy", NoWindow, NoActivation, NoSize, NoReset, NoTaskbarHint};
std::atomic<const DesktopBackend*> chosen{nullptr};
std::atomic<bool> saverRunning{false};

}  // namespace

const DesktopBackend& DummyDesktop() {
  return kDummy;
}

const DesktopBackend& Desktop() {
  const DesktopBackend* b = chosen.load();
  // A null pointer means nothing has been chosen yet, and so does UseDesktop(nullptr), so the X11
  // probe runs again.
  if (!b) {
    b = X11Desktop();
    if (!b) b = &kDummy;
    chosen.store(b);
  }
  return *b;
}

void UseDesktop(const DesktopBackend* backend) {
  chosen.store(backend);
}

void SetScreenSaverRunning(bool running) {
  saverRunning.store(running);
}
bool IsScreenSaverRunning() {
  return saverRunning.load();
}

}  // namespace dorix::platform
