/*
 * Starts child processes with posix_spawn and reports each one's end through the sd-event loop.
 * Each successful spawn allocates a Child holding the event source and the callback; Exited frees
 * it once the child has ended.
 */
#include "platform/idle/Process.h"

#include <signal.h>
#include <spawn.h>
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
  // A normal exit gives its code (exit 3 gives 3); a signal gives 128 plus its number (SIGTERM
  // gives 143).
  const int status = info->si_code == CLD_EXITED ? info->si_status : 128 + info->si_status;
  // The callback is moved out and the source released before the call, so the child's bookkeeping
  // is finished whatever ended goes on to do.
  std::function<void(int)> ended = std::move(child->ended);
  sd_event_source_unref(source);
  if (ended) ended(status);
  return 0;
}

}  // namespace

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
  // The child gets an empty mask and default handlers, so it does not inherit the watcher's
  // blocked SIGCHLD or its handlers.
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t defaults;
  sigfillset(&defaults);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // A bare name such as "loginctl" is looked up in PATH; a path is run as given.
  const bool searchPath = argv[0].find('/') == std::string::npos;
  const int r = searchPath ? posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ)
                           : posix_spawn(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns an error number rather than setting errno; it is negated to follow the
  // -errno convention.
  if (r != 0) return -r;

  // Freed by Exited when the child ends.
  auto* child = new Child{nullptr, std::move(ended)};
  // If the loop cannot watch the child, Child is freed and ended never runs, but the pid is still
  // returned.
  if (sd_event_add_child(loop, &child->source, pid, WEXITED, &Exited, child) < 0) delete child;
  return pid;
}

}  // namespace dorix::idle
