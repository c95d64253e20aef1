// dorixbuild.exe: the installer compiler. One argument, the script's path; reports on
// standard output, one "<code> <text>" line each, and exits with the final code.
#include <csignal>
#include <cstdio>
#include <string>

#include "installer/Compiler.h"
#include "platform/ExePath.h"

namespace {

void OnStop(int) {
  dorix::installer::StopCompile();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dorix::installer;
  // Stopped (or left without a reader for its reports), it still clears its files.
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaction(sig, &stop, nullptr);
  const Reporter report = [](int code, const std::string& text) {
    std::fputs(ReportLine(code, text).c_str(), stdout);
    std::fflush(stdout);
  };
  if (argc != 2) {
    report(kProgress, "Usage: dorixbuild.exe SCRIPT");
    report(kUsage, "usage");
    return kUsage;
  }
  std::string script = argv[1];
  // The builder may hand the path over in the quotes a command line would need.
  if (script.size() >= 2 && script.front() == '"' && script.back() == '"')
    script = script.substr(1, script.size() - 2);
  return Compile(script, ToolsBeside(dorix::platform::ExecutablePath()), report);
}
