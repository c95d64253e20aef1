#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dorix::platform {

struct ProcessResult {
  bool started = false;
  int status = -1;  // exit status; -1 when the program did not start or was killed
  std::string output;
};

// Where a program's standard error goes.
enum class ErrorOutput {
  Inherit,  // ours
  Merge,    // collected with its standard output
  Discard,
};

// How a program is started beyond its arguments.
struct ProcessOptions {
  ErrorOutput errors = ErrorOutput::Inherit;
  std::vector<std::string> environment;  // "NAME=value" entries set for it over ours
  int umask = -1;                        // its file-creation mask, when not -1
  std::string workingFolder;             // where it starts, when not empty
  // In a process group of its own, which StopStoppableProcess ends with everything the
  // program started; killed too when the process that runs it dies.
  bool stoppable = false;
};

// Runs argv[0] (looked up in PATH) with the rest as its arguments, no shell involved.
// Its standard output is collected; onLine, when given, also receives each line as it
// arrives, without its line ending.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options,
                         const std::function<void(const std::string&)>& onLine = {});
ProcessResult RunProcess(const std::vector<std::string>& argv, ErrorOutput errors = ErrorOutput::Inherit,
                         const std::function<void(const std::string&)>& onLine = {});

// Sends SIGTERM to the process group of the stoppable program running now, if any.
// Safe to call from a signal handler.
void StopStoppableProcess();

// True when a program of that name is found in PATH.
bool ProgramExists(const std::string& name);

}  // namespace dorix::platform
