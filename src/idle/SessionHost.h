#pragma once

#include <functional>
#include <optional>
#include <string>

#include "idle/SessionLock.h"
#include "idle/Watcher.h"

struct sd_bus;

namespace dorix::idle {

class GnomeSession;
class Loop;
class ScreenSaverService;

// The watcher's rules meet the session here: the saver and loginctl as child
// processes of the loop, the XScreenSaver daemon on the X11 display, logind on the
// system bus, GNOME's session manager, our org.freedesktop.ScreenSaver service and the
// desktop's notifications on the session bus, and standard error.
class SessionHost : public WatcherHost {
 public:
  enum class Log { Errors, Events };
  // x11Display: where to look for the XScreenSaver daemon; empty in Wayland sessions,
  // whose X11 (Xwayland) the daemon cannot watch. bus: the session bus, or null.
  SessionHost(Loop& loop, sd_bus* bus, std::string x11Display, Log log);

  void Attach(Watcher* watcher, ScreenSaverService* service, GnomeSession* gnome);
  // Told of each saver as it starts (its mark) and ends (nullopt): the session's lock
  // file keeps it for a watcher after this one.
  void NoteSaversIn(std::function<void(const std::optional<ProcessMark>&)> note) { note_ = std::move(note); }
  // Called when the record names no saver any more, instead of ending the loop.
  void WhenNothingToWatch(std::function<void()> nothing) { nothing_ = std::move(nothing); }
  // Takes a saver that an earlier watcher left running as this one's: its end reaches
  // the rules as any saver's. False when it is gone or cannot be watched.
  bool AdoptSaver(const ProcessMark& saver);

  LaunchResult StartSaver(const std::string& path) override;
  bool XScreenSaverRuns() override;
  bool SessionInhibited() override;
  void LockSession() override;
  std::optional<bool> SessionLocked() override;
  void TellUser(const std::string& summary, const std::string& body) override;
  void SaverActiveChanged(bool running) override;
  void SessionGone() override;
  void NothingToWatch() override;
  void Say(Note note, const std::string& text) override;

 private:
  void SaverGone();

  Loop& loop_;
  sd_bus* bus_;
  std::string x11Display_;
  Log log_;
  Watcher* watcher_ = nullptr;
  ScreenSaverService* service_ = nullptr;
  GnomeSession* gnome_ = nullptr;
  std::function<void(const std::optional<ProcessMark>&)> note_;
  std::function<void()> nothing_;
};

}  // namespace dorix::idle
