/*
 * Keeps one watcher per display session through a lock file held with flock in a private folder.
 * SessionName turns the display into a file-safe name, LockFolder picks the runtime folder or a
 * private cache folder, and SessionLockPath joins the two. SessionLock::Take then creates or opens
 * the file, locks it and writes the holder's pid. The file also records the running saver as a
 * ProcessMark, a pid plus its start time from /proc, so that a later watcher can read LeftSaver
 * and use StillRuns to tell that saver from a reused pid. The holder unlinks the file before
 * closing it, which is why Take checks after locking that the path still names its own file.
 */
#include "idle/SessionLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace dorix::idle {

namespace {

const char kLockFolderName[] = "dorixidle";

struct Content {
  pid_t pid = 0;
  std::optional<ProcessMark> saver;
};

// "<pid>\n", then "saver <pid> <start>\n" while a saver runs.
Content ReadContent(int fd) {
  // Reads at most 127 bytes from offset 0. Example: "4321\nsaver 4400 98765\n" gives pid 4321 and
  // saver {4400, 98765}; a second line that is absent, malformed or names pid 0 leaves saver
  // empty.
  char text[128] = {};
  Content c;
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return c;
  std::istringstream in(std::string(text, static_cast<size_t>(n)));
  long pid = 0;
  if (in >> pid) c.pid = static_cast<pid_t>(pid);
  std::string word;
  ProcessMark saver;
  long saverPid = 0;
  if (in >> word >> saverPid >> saver.started && word == "saver" && saverPid > 0) {
    saver.pid = static_cast<pid_t>(saverPid);
    c.saver = saver;
  }
  return c;
}

std::string Clean(const std::string& name) {
  std::string out;
  // Slashes, colons and control characters become '_', so the result stays one file name: "host:1"
  // gives "host_1".
  for (const char c : name) out += (c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
  return out;
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The user's own folder, a real one (no link), that nobody else may write in.
bool IsPrivateFolder(const std::string& folder, std::string* why) {
  struct stat st {};
  // lstat, so a symbolic link is seen as itself and refused as no folder.
  if (lstat(folder.c_str(), &st) != 0) {
    *why = folder + ": " + std::strerror(errno);
    return false;
  }
  // The checks in turn: the path must be a folder, it must be owned by the effective user, and no
  // group or other write bit (022) may be set; read bits are allowed.
  if (!S_ISDIR(st.st_mode)) {
    *why = folder + " is no folder";
  } else if (st.st_uid != geteuid()) {
    *why = folder + " is not yours";
  } else if ((st.st_mode & 022) != 0) {
    *why = folder + " may be written by others";
  } else {
    return true;
  }
  return false;
}

void MakeFolders(const std::string& folder) {
  // Makes each prefix ending before a '/' and then the whole path with mode 0700, ignoring
  // failures such as folders that exist: "/h/u/.cache/dorixidle" makes "/h", "/h/u",
  // "/h/u/.cache", then itself. The checks after it decide.
  for (size_t i = 1; i <= folder.size(); ++i)
    if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0700);
}

bool Alive(pid_t pid) {
  // EPERM from signal 0 means the process exists but belongs to another user.
  return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

}  // namespace

std::string SessionName(const std::string& waylandDisplay, const std::string& x11Display) {
  if (!waylandDisplay.empty()) {
    // An absolute socket path names the same display as its file name would.
    const size_t slash = waylandDisplay.rfind('/');
    // "/run/user/1000/wayland-1" and "wayland-1" both give "wayland-1".
    return Clean(slash == std::string::npos ? waylandDisplay : waylandDisplay.substr(slash + 1));
  }
  if (!x11Display.empty()) {
    // ":0" and ":0.0" are one display: the screen number goes.
    std::string d = x11Display;
    const size_t colon = d.rfind(':');
    // The dot is looked for only after the colon, so dots in a host name stay: "host.lan:1.0"
    // gives "x11-host.lan-1", ":0.0" gives "x11-0", and a display with no colon is kept whole as
    // the number.
    const size_t dot = d.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos) d.erase(dot);
    std::string host = colon == std::string::npos ? std::string() : d.substr(0, colon);
    const std::string number = colon == std::string::npos ? d : d.substr(colon + 1);
    return "x11-" + (host.empty() ? std::string() : Clean(host) + "-") + Clean(number);
  }
  return "nodisplay";
}

LockFolderChoice LockFolder(const LockPlaces& places) {
  LockFolderChoice choice;
  std::string runtimeWhy;
  // A relative XDG_RUNTIME_DIR is skipped; a failed check keeps its reason for the message given
  // when no other folder is found either.
  if (!places.runtimeDir.empty() && places.runtimeDir.front() == '/' &&
      IsPrivateFolder(places.runtimeDir, &runtimeWhy)) {
    choice.path = WithSlash(places.runtimeDir);
    return choice;
  }
  std::string cache;
  // XDG_CACHE_HOME comes before HOME/.cache, each used only when it is absolute.
  if (!places.cacheHome.empty() && places.cacheHome.front() == '/')
    cache = WithSlash(places.cacheHome);
  else if (!places.home.empty() && places.home.front() == '/')
    cache = WithSlash(places.home) + ".cache/";
  if (cache.empty()) {
    choice.why = "no folder for the session's lock: " +
                 (runtimeWhy.empty() ? std::string("XDG_RUNTIME_DIR is not set") : runtimeWhy) +
                 ", and HOME is not set";
    return choice;
  }
  const std::string folder = cache + kLockFolderName;
  MakeFolders(folder);
  // A folder of ours that others may write in is made private again; anyone else's is
  // refused.
  struct stat st {};
  // Only a folder of our own loses its group and other bits (any of 077, read included); a link,
  // or someone else's folder, is left for IsPrivateFolder to refuse.
  if (lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
      (st.st_mode & 077) != 0)
    chmod(folder.c_str(), 0700);
  if (!IsPrivateFolder(folder, &choice.why)) return choice;
  choice.path = folder + "/";
  choice.madeForLocks = true;
  return choice;
}

std::string SessionLockPath(const std::string& folder, const std::string& sessionName) {
  return WithSlash(folder) + "dorixidle-" + sessionName + ".lock";
}

std::optional<ProcessMark> MarkOf(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return std::nullopt;
  // The name in parentheses may hold anything; the fields after it are plain.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  ProcessMark mark{pid, 0};
  // The text after ')' begins at field 3, the state; field 22 is the start time in clock ticks
  // since boot. A zombie or dead process gives no mark.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 3 && (field == "Z" || field == "X")) return std::nullopt;  // ended, not yet reaped
    if (i == 22) mark.started = std::strtoull(field.c_str(), nullptr, 10);
  }
  // A start time still 0 means field 22 was not read.
  if (mark.started == 0) return std::nullopt;
  return mark;
}

bool StillRuns(const ProcessMark& mark) {
  const std::optional<ProcessMark> now = MarkOf(mark.pid);
  // Pid and start time must both match, so a process that is gone, or a reused pid, fails.
  return now && *now == mark;
}

SessionLock::~SessionLock() {
  if (fd_ < 0) return;
  // Still holding it: whoever opens the file from now on opens a new one.
  unlink(path_.c_str());
  // Closing the descriptor lets go of the flock only after the name is already gone.
  close(fd_);
}

SessionLock::Result SessionLock::Take(const std::string& path, pid_t* holder, std::string* why) {
  // The holder that ends takes the file away; one that did so between our open and our
  // lock leaves us a file nobody else will find, so we open again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // O_NOFOLLOW refuses a symbolic link at the path; O_CREAT makes the file with mode 0600 when
    // none is there.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      *why = "cannot open " + path + ": " + std::strerror(errno);
      return Result::Failed;
    }
    struct stat st {};
    // The file must be a regular file owned by the effective user; otherwise it is left untouched.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
      close(fd);
      *why = "refused " + path + ": it is not a file of your own";
      return Result::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int e = errno;
      // EWOULDBLOCK means another process holds the lock; its pid is read from the file for
      // *holder, 0 when the file gives none.
      if (e == EWOULDBLOCK) {
        *holder = ReadContent(fd).pid;
        close(fd);
        return Result::Held;
      }
      close(fd);
      *why = "cannot lock " + path + ": " + std::strerror(e);
      return Result::Failed;
    }
    struct stat there {};
    // The lock is ours, but the path may now name another file or none if the last holder unlinked
    // it between our open and our flock; this attempt is dropped and the path opened again, at
    // most 8 times.
    if (stat(path.c_str(), &there) != 0 || there.st_dev != st.st_dev || there.st_ino != st.st_ino) {
      close(fd);
      continue;
    }
    // The previous holder's saver is read before Write replaces the content.
    leftSaver_ = ReadContent(fd).saver;
    fd_ = fd;
    path_ = path;
    pid_ = getpid();
    Write();
    return Result::Taken;
  }
  *why = "cannot lock " + path + ": it keeps going away";
  return Result::Failed;
}

void SessionLock::Write() {
  if (fd_ < 0) return;
  std::string text = std::to_string(pid_) + "\n";
  if (saver_) text += "saver " + std::to_string(saver_->pid) + " " + std::to_string(saver_->started) + "\n";
  // Truncated first, so a shorter text leaves none of the old bytes behind; when truncation fails,
  // nothing is written.
  if (ftruncate(fd_, 0) == 0) {
    [[maybe_unused]] const ssize_t n = pwrite(fd_, text.data(), text.size(), 0);
  }
}

void SessionLock::WritePid(pid_t pid) {
  pid_ = pid;
  Write();
}

void SessionLock::NoteSaver(const std::optional<ProcessMark>& saver) {
  saver_ = saver;
  Write();
}

std::optional<pid_t> SessionLock::Holder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::optional<pid_t> holder;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
    // A shared lock that succeeds means nobody holds the file: it is let go at once and no holder
    // is reported.
    if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
      const bool held = errno == EWOULDBLOCK;
      const pid_t pid = ReadContent(fd).pid;
      // A held lock whose recorded pid is no longer alive reports no holder.
      if (held && Alive(pid)) holder = pid;
    } else {
      flock(fd, LOCK_UN);
    }
  }
  close(fd);
  return holder;
}

}  // namespace dorix::idle
