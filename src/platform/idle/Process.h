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

}  // namespace dorix::idle
