#pragma once

#include "music/MainThread.h"

namespace dorix::music {

// The application's Qt event loop: tasks arrive as queued calls, timers are QTimers
// owned by the application object.
const MainThreadBackend& QtMainThread();

}  // namespace dorix::music
