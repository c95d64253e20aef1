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

// Runs argv[0] (looked up in PATH) with the rest as its arguments, no shell involved.
// Its standard output (and standard error when mergeErrors) is collected; onLine, when
// given, also receives each line as it arrives, without its line ending.
ProcessResult RunProcess(const std::vector<std::string>& argv, bool mergeErrors = false,
                         const std::function<void(const std::string&)>& onLine = {});

// True when a program of that name is found in PATH.
bool ProgramExists(const std::string& name);

}  // namespace dorix::installer
