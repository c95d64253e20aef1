#pragma once

#include <systemd/sd-bus.h>

#include <functional>
#include <optional>
#include <string>

#include "idle/SessionLocking.h"

struct sd_event;

namespace dorix::idle {

// logind on the system bus, where there is one: calls ended when it removes the
// watcher's session. (A session's end usually reaches us sooner as the display going
// away, or as SIGTERM when logind ends the session's processes.)
class LogindSession {
 public:
  LogindSession(sd_event* loop, std::function<void()> ended);
  ~LogindSession();
  LogindSession(const LogindSession&) = delete;
  LogindSession& operator=(const LogindSession&) = delete;
  bool Watching() const { return slot_ != nullptr; }

 private:
  static int Removed(sd_bus_message* m, void* userdata, sd_bus_error* error);

  std::function<void()> ended_;
  sd_bus* bus_ = nullptr;
  sd_bus_slot* slot_ = nullptr;
};

// logind's LockedHint for the session it counts as ours (the caller's, else the user's
// session on a display); nullopt when logind cannot be asked.
std::optional<bool> LogindLockedHint();

// What this machine and session offer for locking, as WhyCannotLock weighs it.
// xscreensaverIsUsers: ~/.xscreensaver exists, so a daemon on x11Display is the user's.
LockFacts GatherLockFacts(const std::string& x11Display, bool xscreensaverIsUsers);

}  // namespace dorix::idle
