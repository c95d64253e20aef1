#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct sd_event;

namespace dorix::idle {

// Starts argv[0] (looked up in PATH when it has no '/') with the rest as arguments and
// the watcher's own environment, with default signal handling and nothing blocked;
// ended runs on the loop once it ends, with its exit status (128 + the signal's number
// when a signal ended it). Gives the pid, or -errno
// when it could not start (a program that cannot be executed is such a failure).
// SIGCHLD must be blocked in the watcher (the loop takes it as an event).
pid_t Spawn(sd_event* loop, const std::vector<std::string>& argv, std::function<void(int status)> ended);

// Waits on the loop for the end of a process that is not our child (a saver an earlier
// watcher started): ended runs once it is gone. isIt tells, once the process is held,
// that the pid still names the process meant (not another one that got the pid since).
// False when it cannot be watched (it is gone, or the system has no pidfd).
bool Adopt(sd_event* loop, pid_t pid, const std::function<bool()>& isIt, std::function<void()> ended);

}  // namespace dorix::idle
