#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WindowId.h"

namespace dorix {

enum TRunMode : int32_t {
  rmNone = 1,
  rmConfigure = 2,
  rmShow = 3,
  rmPreview = 4,
  rmChangePassword = 5,
};

struct StartupValues {
  int32_t RunMode = rmNone;
  WindowId HostWindow = 0;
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
// A window id in decimal or 0x-hexadecimal; 0 for anything else.
WindowId ParseHostWindow(const std::string& text);

enum class Face {
  Builder,           // the builder's main window
  DistributeDialog,  // a built saver's settings dialog
  Fullscreen,        // the show
  Preview,           // the small preview in a host window
  ChangePassword,    // the password change, no window of ours
  None,              // nothing at all
};

// saverName is the settled SaverName: only "dorixsaver" (any case) is the builder.
Face ChooseFace(const StartupValues& values, const std::string& saverName);

}  // namespace dorix
