/*
 * Keeps one watcher per display session with an flock on a file named after the display, and
 * records the holder's pid in that file. SessionName turns display names into a file-name part,
 * SessionLockPath places it in the runtime folder (or in /tmp with the uid), and Take acquires the
 * lock and keeps the descriptor open for the object's life. WritePid records the pid once it is
 * known, and Holder lets another process learn who holds the lock without taking it.
 */
#include "platform/idle/SessionLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dorix::idle {

namespace {

pid_t ReadPid(int fd) {
  char text[32] = {};
  // At most 31 bytes from the start; strtol stops at the newline, and an empty file or text
  // without digits gives 0.
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  return static_cast<pid_t>(std::strtol(text, nullptr, 10));
}

std::string Clean(const std::string& name) {
  std::string out;
  // '/', ':' and control characters become '_', so the result is one path component.
  for (const char c : name) out += (c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
  return out;
}

}  // namespace

// "/run/user/1000/wayland-1" gives "wayland-1"; X11 "myhost:10.0" gives "x11-myhost-10", ":0.0"
// gives "x11-0", and "foo.bar", which has no colon, keeps its dot: "x11-foo.bar".
std::string SessionName(const std::string& waylandDisplay, const std::string& x11Display) {
  if (!waylandDisplay.empty()) {
    // An absolute socket path names the same display as its file name would.
    const size_t slash = waylandDisplay.rfind('/');
    return Clean(slash == std::string::npos ? waylandDisplay : waylandDisplay.substr(slash + 1));
  }
  if (!x11Display.empty()) {
    // ":0" and ":0.0" are one display: the screen number goes.
    std::string d = x11Display;
    const size_t colon = d.rfind(':');
    const size_t dot = d.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos) d.erase(dot);
    std::string host = colon == std::string::npos ? std::string() : d.substr(0, colon);
    const std::string number = colon == std::string::npos ? d : d.substr(colon + 1);
    return "x11-" + (host.empty() ? std::string() : Clean(host) + "-") + Clean(number);
  }
  return "nodisplay";
}

std::string SessionLockPath(const std::string& runtimeDir, const std::string& sessionName) {
  // Empty runtimeDir with uid 1000 and "x11-0" gives "/tmp/dorixidle-1000-x11-0.lock";
  // "/run/user/1000" gives "/run/user/1000/dorixidle-x11-0.lock".
  std::string dir = runtimeDir.empty() ? "/tmp" : runtimeDir;
  if (dir.back() != '/') dir += '/';
  // Without a runtime folder /tmp is shared by all: the uid keeps users apart.
  const std::string user = runtimeDir.empty() ? "-" + std::to_string(getuid()) : std::string();
  return dir + "dorixidle" + user + "-" + sessionName + ".lock";
}

SessionLock::~SessionLock() {
  if (fd_ >= 0) close(fd_);
}

SessionLock::Result SessionLock::Take(const std::string& path, pid_t* holder, std::string* why) {
  // O_NOFOLLOW refuses a symbolic link at the path; O_CLOEXEC keeps the descriptor, and so the
  // lock, out of programs the watcher runs.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    *why = "cannot open " + path + ": " + std::strerror(errno);
    return Result::Failed;
  }
  // A non-blocking exclusive lock: when it is busy, EWOULDBLOCK means Held, with the pid the
  // holder wrote, or 0 if it has written none yet.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    if (e == EWOULDBLOCK) {
      *holder = ReadPid(fd);
      close(fd);
      return Result::Held;
    }
    close(fd);
    *why = "cannot lock " + path + ": " + std::strerror(e);
    return Result::Failed;
  }
  // The lock belongs to the open descriptor and lasts until the destructor closes it; a forked
  // child shares it, so WritePid can record the child's pid.
  fd_ = fd;
  return Result::Taken;
}

void SessionLock::WritePid(pid_t pid) {
  if (fd_ < 0) return;
  const std::string text = std::to_string(pid) + "\n";
  // Truncating first keeps a shorter pid from leaving digits of a longer one behind; write
  // failures are ignored.
  if (ftruncate(fd_, 0) == 0) {
    [[maybe_unused]] const ssize_t n = pwrite(fd_, text.data(), text.size(), 0);
  }
}

std::optional<pid_t> SessionLock::Holder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::optional<pid_t> holder;
  // A shared lock succeeds only when nobody holds the exclusive one, so success is released at
  // once and gives nullopt; other errors give nullopt too.
  if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) holder = ReadPid(fd);
  } else {
    flock(fd, LOCK_UN);
  }
  close(fd);
  return holder;
}

}  // namespace dorix::idle
