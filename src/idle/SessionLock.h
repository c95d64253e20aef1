#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace dorix::idle {

// One watcher per session: a lock file named by the display ("dorixidle-wayland-0.lock",
// "dorixidle-x11-0.lock"), held with flock for the watcher's life and holding its pid.
// A Wayland display names the session even where X11 runs beside it (Xwayland).
std::string SessionName(const std::string& waylandDisplay, const std::string& x11Display);

// The locks lie where only the user can write: $XDG_RUNTIME_DIR when it is the user's
// own folder that nobody else may write in, else a private folder (0700) of the user's
// own made for them, $XDG_CACHE_HOME/dorixidle/ (~/.cache/dorixidle/).
struct LockPlaces {
  std::string runtimeDir;  // $XDG_RUNTIME_DIR
  std::string cacheHome;   // $XDG_CACHE_HOME
  std::string home;        // $HOME
};
struct LockFolderChoice {
  std::string path;           // with a '/' at its end; "" when there is no such place
  bool madeForLocks = false;  // the private folder: it goes when the last lock in it does
  std::string why;            // why there is none
};
LockFolderChoice LockFolder(const LockPlaces& places);
std::string SessionLockPath(const std::string& folder, const std::string& sessionName);

// A process as it was when noted: its pid and its start time since boot (in clock
// ticks, /proc/PID/stat), so that a pid used again by another process is not it.
struct ProcessMark {
  pid_t pid = 0;
  uint64_t started = 0;
  bool operator==(const ProcessMark&) const = default;
};
std::optional<ProcessMark> MarkOf(pid_t pid);
bool StillRuns(const ProcessMark& mark);

class SessionLock {
 public:
  SessionLock() = default;
  // Lets go of the lock and takes its file away.
  ~SessionLock();
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

  enum class Result { Taken, Held, Failed };
  // Taken: the file now holds this process's pid. Held: a running watcher of the user's
  // has it, its pid in *holder. Failed: *why says why (a file there that is not the
  // user's own, or not a plain file, is refused and left as it is).
  Result Take(const std::string& path, pid_t* holder, std::string* why);
  // The pid that holds the lock now (after a fork, the child's).
  void WritePid(pid_t pid);
  // The saver the watcher runs now, noted in the file for a watcher after this one
  // (when this one is killed outright); nullopt when none runs.
  void NoteSaver(const std::optional<ProcessMark>& saver);
  // The saver the lock's last holder noted as running when it ended, read by Take.
  std::optional<ProcessMark> LeftSaver() const { return leftSaver_; }

  // The pid of the watcher that holds the lock at path, if a running one does.
  static std::optional<pid_t> Holder(const std::string& path);

 private:
  void Write();

  int fd_ = -1;
  std::string path_;
  pid_t pid_ = 0;
  std::optional<ProcessMark> saver_;
  std::optional<ProcessMark> leftSaver_;
};

}  // namespace dorix::idle
