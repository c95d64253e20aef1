#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dorix::installer {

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

// Runs argv[0] (looked up in PATH) with the rest as its arguments, no shell involved.
// Its standard output is collected; onLine, when given, also receives each line as it
// arrives, without its line ending.
ProcessResult RunProcess(const std::vector<std::string>& argv, ErrorOutput errors = ErrorOutput::Inherit,
                         const std::function<void(const std::string&)>& onLine = {});

// True when a program of that name is found in PATH.
bool ProgramExists(const std::string& name);

}  // namespace dorix::installer
