#pragma once

#include "platform/WindowId.h"

namespace dorix::platform {

// Window-system services the show needs outside the toolkit: who has the foreground,
// giving it back, and the size of a foreign window we are embedded in.
struct DesktopBackend {
  const char* name;
  WindowId (*foregroundWindow)();
  void (*activateWindow)(WindowId id);
  // Size of any window on the display; false when it does not exist.
  bool (*windowSize)(WindowId id, int* width, int* height);
  // Tells the display's own screen saver and power saving that the user is busy, so
  // they do not blank the screen over a running show.
  void (*resetScreenSaver)();
  // Asks the window manager to keep a window of ours out of the task bar and the pager
  // (set before the window is first shown, kept by the toolkit when it shows it).
  void (*keepOffTaskbar)(WindowId id);
};

// Chosen once, on first use: X11 when a display can be reached, else the dummy backend
// that answers 0 and does nothing.
const DesktopBackend& Desktop();
const DesktopBackend& DummyDesktop();
void UseDesktop(const DesktopBackend* backend);  // tests; nullptr chooses again

// The process-wide "a screen saver is running" flag.
void SetScreenSaverRunning(bool running);
bool IsScreenSaverRunning();

}  // namespace dorix::platform
