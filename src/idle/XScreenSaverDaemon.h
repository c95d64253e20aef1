#pragma once

#include <string>

namespace dorix::idle {

// Whether the XScreenSaver daemon runs on the X11 display: it keeps a window of its
// own below the root that carries the _SCREENSAVER_VERSION property. Asked when the
// idle time has passed; false when the display cannot be reached.
bool XScreenSaverDaemonRuns(const std::string& x11Display);

}  // namespace dorix::idle
