/*
 * Starts and watches processes on the sd-event loop. Spawn launches a child with posix_spawn and
 * registers a child source for it. Adopt watches a process that is not our child through a pidfd.
 * Each registration puts a small heap record behind the source's userdata; the callback that sees
 * the end takes ownership, unrefs the source and then runs the caller's ended.
 */
#include "idle/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <systemd/sd-event.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace dorix::idle {

namespace {

struct Child {
  sd_event_source* source = nullptr;
  std::function<void(int)> ended;
};

int Exited(sd_event_source* source, const siginfo_t* info, void* userdata) {
  std::unique_ptr<Child> child(static_cast<Child*>(userdata));
  // A normal exit reports its exit code; otherwise the status is 128 plus the signal's number,
  // e.g. SIGTERM (15) gives 143.
  const int status = info->si_code == CLD_EXITED ? info->si_status : 128 + info->si_status;
  std::function<void(int)> ended = std::move(child->ended);
  sd_event_source_unref(source);
  if (ended) ended(status);
  return 0;
}

struct Adopted {
  sd_event_source* source = nullptr;
  int fd = -1;
  std::function<void()> ended;
};

// A pidfd reads as ready once its process has ended.
int Gone(sd_event_source* source, int, uint32_t, void* userdata) {
  std::unique_ptr<Adopted> adopted(static_cast<Adopted*>(userdata));
  std::function<void()> ended = std::move(adopted->ended);
  sd_event_source_unref(source);
  close(adopted->fd);
  if (ended) ended();
  return 0;
}

}  // namespace

bool Adopt(sd_event* loop, pid_t pid, const std::function<bool()>& isIt, std::function<void()> ended) {
  // pidfd_open goes through syscall; it fails when no process has that pid or when the kernel has
  // no pidfd.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return false;
  // Held now: if the pid still names it, the descriptor is of that very process.
  if (!isIt()) {
    close(fd);
    return false;
  }
  // Freed by Gone when the process ends.
  auto* adopted = new Adopted{nullptr, fd, std::move(ended)};
  if (sd_event_add_io(loop, &adopted->source, fd, EPOLLIN, &Gone, adopted) < 0) {
    close(fd);
    delete adopted;
    return false;
  }
  return true;
}

pid_t Spawn(sd_event* loop, const std::vector<std::string>& argv, std::function<void(int)> ended) {
  if (argv.empty()) return -EINVAL;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  // Empties the child's signal mask and resets every signal to its default, so the program does
  // not inherit the watcher's blocked SIGCHLD.
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t defaults;
  sigfillset(&defaults);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // A name with a slash is used as given; without one, posix_spawnp searches PATH. E.g. "xlock" is
  // looked up, while "./xlock" runs from the current folder.
  const bool searchPath = argv[0].find('/') == std::string::npos;
  const int r = searchPath ? posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ)
                           : posix_spawn(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (r != 0) return -r;

  // Freed by Exited when the child ends.
  auto* child = new Child{nullptr, std::move(ended)};
  if (sd_event_add_child(loop, &child->source, pid, WEXITED, &Exited, child) < 0) delete child;
  return pid;
}

}  // namespace dorix::idle
