/*
 * Watches a folder for changes to a fixed set of file names through one non-blocking inotify
 * descriptor read on the loop. Rewatch keeps at most one watch: on the folder when it exists, else
 * on its nearest existing ancestor for new entries. Readable drains the descriptor and rebuilds
 * the watch when the folder itself went away or the ancestor saw a new entry. It calls changed_ at
 * most once per wakeup.
 */
#include "idle/RecordWatch.h"

#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <systemd/sd-event.h>
#include <unistd.h>

#include <algorithm>

namespace dorix::idle {

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Strips trailing slashes and cuts off the last component: "/a/b/" gives "/a", "/a" gives "/", and
// a bare "a" gives ".".
std::string Parent(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

}  // namespace

RecordWatch::RecordWatch(sd_event* loop, std::string folder, std::vector<std::string> names,
                         std::function<void()> changed)
    : folder_(std::move(folder)), names_(std::move(names)), changed_(std::move(changed)) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  if (sd_event_add_io(loop, &source_, fd_, EPOLLIN, &RecordWatch::Readable, this) < 0) {
    source_ = nullptr;
    return;
  }
  Rewatch();
}

RecordWatch::~RecordWatch() {
  sd_event_source_unref(source_);
  if (fd_ >= 0) close(fd_);
}

void RecordWatch::Rewatch() {
  if (folderWatch_ >= 0) inotify_rm_watch(fd_, folderWatch_);
  if (parentWatch_ >= 0) inotify_rm_watch(fd_, parentWatch_);
  folderWatch_ = parentWatch_ = -1;
  if (IsFolder(folder_)) {
    // The INI store replaces a file by renaming a temporary over it.
    folderWatch_ = inotify_add_watch(fd_, folder_.c_str(),
                                     IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE |
                                         IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (folderWatch_ >= 0) return;
  }
  std::string parent = Parent(folder_);
  while (!IsFolder(parent) && parent != "/") parent = Parent(parent);
  parentWatch_ = inotify_add_watch(fd_, parent.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
}

int RecordWatch::Readable(sd_event_source*, int fd, uint32_t, void* userdata) {
  auto* self = static_cast<RecordWatch*>(userdata);
  alignas(inotify_event) char buffer[4096];
  bool changed = false;
  bool rewatch = false;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      // Each record is a fixed header followed by len bytes of padded name, so this steps to the
      // next record.
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      // Watches given up by Rewatch still report their end: only the current ones count.
      if (e->wd != self->folderWatch_ && e->wd != self->parentWatch_) continue;
      // Any event on the ancestor may mean the folder, or a folder on the way to it, now exists,
      // so the watch is rebuilt. IN_IGNORED marks a watch the kernel has removed.
      if (e->wd == self->parentWatch_ || (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
        rewatch = true;
        changed = true;
      } else if (e->len > 0 &&
                 std::find(self->names_.begin(), self->names_.end(), e->name) != self->names_.end()) {
        changed = true;
      }
    }
  }
  // Rewatch runs before changed_, so the new watch is already in place when the callback runs.
  if (rewatch) self->Rewatch();
  if (changed) self->changed_();
  return 0;
}

}  // namespace dorix::idle
