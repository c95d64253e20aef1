#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WindowId.h"

namespace dorix {

enum SaverMode : int32_t {
  rmNone = 1,
  rmConfigure = 2,
  rmShow = 3,
  rmPreview = 4,
  rmChangePassword = 5,
  rmScreenSaverPanel = 6,  // --screen-saver: the desktop's Screen Saver panel
};

// The Linux conventions a user tries first: they answer on standard output and end.
enum class InfoRequest { None, Usage, Version };

struct StartupValues {
  int32_t RunMode = rmNone;
  InfoRequest Info = InfoRequest::None;
  WindowId HostWindow = 0;
  std::string HostWindowText;  // the handle as it was given, for messages
  // Configure and show remember who had the foreground, to give it back at the end.
  bool RememberForeground = false;
  WindowId PreviousForegroundWindow = 0;
};

StartupValues& Startup();

// args are the arguments after the program name.
StartupValues ParseCommandLine(const std::vector<std::string>& args);
// XScreenSaver runs its display modes with the window to draw in named by
// $XSCREENSAVER_WINDOW: a show then draws into that window as its host.
void ApplyXScreenSaverWindow(StartupValues& values, const char* xscreensaverWindow);
// Without X11 (DISPLAY unset or empty) no window can own the password dialog: the
// handle of /a counts as 0, so nothing waits on a dialog nobody can see.
void ApplyDisplay(StartupValues& values, const char* display);
// A window id in decimal or 0x-hexadecimal; 0 for anything else.
WindowId ParseHostWindow(const std::string& text);

enum class Face {
  Builder,           // the builder's main window
  DistributeDialog,  // a built saver's settings dialog
  Fullscreen,        // the show
  Preview,           // the small preview in a host window
  ChangePassword,    // the password change, no window of ours
  ScreenSaverPanel,  // the Screen Saver panel: choose, preview and time the desktop's saver
  None,              // nothing at all
  Usage,             // --help: the usage on standard output
  Version,           // --version: the version on standard output
};

// saverName is the settled SaverName: only "dorixsaver" (any case) is the builder.
Face ChooseFace(const StartupValues& values, const std::string& saverName);

// In a Wayland session the show is a native Wayland client, full screen on each output
// with the keyboard the compositor gives it; under Xwayland it would be one more X11
// window. Qt's own choice hangs on its version and on XDG_SESSION_TYPE (some versions
// stay on X11 under GNOME), so the show asks. Gives the Qt platform to ask for, or ""
// to leave Qt's choice: a platform the user set, a show inside an X11 host window, any
// other face.
std::string ShowPlatform(Face face, const StartupValues& values, const char* waylandDisplay,
                         const char* qpaPlatform);

// What --help prints: the switches, one a line, the first saying what the program is
// without one (the builder, or the saver's settings dialog, by the program's name).
std::string UsageText(const std::string& program);

}  // namespace dorix
