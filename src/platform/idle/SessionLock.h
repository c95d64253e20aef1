#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace dorix::idle {

// One watcher per session: a lock file under $XDG_RUNTIME_DIR named by the display
// ("dorixidle-wayland-0.lock", "dorixidle-x11-0.lock"), held with flock for the
// watcher's life and holding its pid. A Wayland display names the session even where
// X11 runs beside it (Xwayland).
std::string SessionName(const std::string& waylandDisplay, const std::string& x11Display);
std::string SessionLockPath(const std::string& runtimeDir, const std::string& sessionName);

class SessionLock {
 public:
  SessionLock() = default;
  ~SessionLock();
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

  enum class Result { Taken, Held, Failed };
  // Held: another process has it, its pid in *holder (0 when it wrote none yet).
  Result Take(const std::string& path, pid_t* holder, std::string* why);
  // The pid that holds the lock now (after a fork, the child's).
  void WritePid(pid_t pid);

  // The pid of the watcher that holds the lock at path, if one does.
  static std::optional<pid_t> Holder(const std::string& path);

 private:
  int fd_ = -1;
};

}  // namespace dorix::idle
