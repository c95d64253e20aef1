#pragma once

#include <string>

#include "platform/idle/Watcher.h"

struct sd_bus;

namespace dorix::idle {

class GnomeSession;
class Loop;
class ScreenSaverService;

// The watcher's rules meet the session here: the saver and loginctl as child
// processes of the loop, the XScreenSaver daemon on the X11 display, GNOME's session
// manager and our org.freedesktop.ScreenSaver service on the bus, and standard error.
class SessionHost : public WatcherHost {
 public:
  enum class Log { Errors, Events };
  // x11Display: where to look for the XScreenSaver daemon; empty in Wayland sessions,
  // whose X11 (Xwayland) the daemon cannot watch.
  SessionHost(Loop& loop, std::string x11Display, Log log);

  void Attach(Watcher* watcher, ScreenSaverService* service, GnomeSession* gnome);

  LaunchResult StartSaver(const std::string& path) override;
  bool XScreenSaverRuns() override;
  bool SessionInhibited() override;
  void LockSession() override;
  void SaverActiveChanged(bool running) override;
  void SessionGone() override;
  void Say(Note note, const std::string& text) override;

 private:
  Loop& loop_;
  std::string x11Display_;
  Log log_;
  Watcher* watcher_ = nullptr;
  ScreenSaverService* service_ = nullptr;
  GnomeSession* gnome_ = nullptr;
};

}  // namespace dorix::idle
