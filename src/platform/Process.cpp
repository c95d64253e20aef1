#include "platform/Process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace dorix::platform {

namespace {

// The group of the stoppable program running now; 0 when there is none. A signal
// handler reads it, hence a lock-free atomic.
std::atomic<pid_t> g_stoppableGroup{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

// Our environment with the entries given set over it, for execvpe.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& set) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& s : set) replaced = replaced || s.substr(0, s.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  return env;
}

}  // namespace

void StopStoppableProcess() {
  const pid_t group = g_stoppableGroup.load();
  if (group > 0) kill(-group, SIGTERM);
}

ProcessResult RunProcess(const std::vector<std::string>& argv, ErrorOutput errors,
                         const std::function<void(const std::string&)>& onLine) {
  ProcessOptions options;
  options.errors = errors;
  return RunProcess(argv, options, onLine);
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options,
                         const std::function<void(const std::string&)>& onLine) {
  ProcessResult result;
  if (argv.empty()) return result;
  const ErrorOutput errors = options.errors;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  // A second pipe tells the parent whether exec worked: it closes on exec.
  int execFds[2];
  if (pipe2(execFds, O_CLOEXEC) != 0) {
    close(fds[0]);
    close(fds[1]);
    return result;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Made before the fork: the child only calls what is safe after one.
  std::vector<std::string> envStrings = ChildEnvironment(options.environment);
  std::vector<char*> env;
  env.reserve(envStrings.size() + 1);
  for (auto& e : envStrings) env.push_back(e.data());
  env.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    if (options.stoppable) {
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);  // the parent is gone already
    }
    if (options.umask >= 0) umask(static_cast<mode_t>(options.umask));
    if (!options.workingFolder.empty() && chdir(options.workingFolder.c_str()) != 0) {
      const char failed = 1;
      (void)!write(execFds[1], &failed, 1);
      _exit(127);
    }
    dup2(fds[1], STDOUT_FILENO);
    const int devnull = open("/dev/null", O_RDWR);
    if (errors == ErrorOutput::Merge) dup2(fds[1], STDERR_FILENO);
    if (errors == ErrorOutput::Discard && devnull >= 0) dup2(devnull, STDERR_FILENO);
    if (devnull >= 0) dup2(devnull, STDIN_FILENO);
    execvpe(args[0], args.data(), env.data());
    const char failed = 1;
    (void)!write(execFds[1], &failed, 1);
    _exit(127);
  }
  close(fds[1]);
  close(execFds[1]);
  if (pid < 0) {
    close(fds[0]);
    close(execFds[0]);
    return result;
  }
  if (options.stoppable) {
    setpgid(pid, pid);  // as the child does: whichever runs first
    g_stoppableGroup.store(pid);
  }
  std::string pending;
  char buf[65536];
  while (true) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buf, static_cast<size_t>(n));
    if (onLine) {
      pending.append(buf, static_cast<size_t>(n));
      size_t nl;
      while ((nl = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        onLine(line);
        pending.erase(0, nl + 1);
      }
    }
  }
  if (onLine && !pending.empty()) onLine(pending);
  close(fds[0]);
  char failed = 0;
  ssize_t got;
  do {
    got = read(execFds[0], &failed, 1);
  } while (got < 0 && errno == EINTR);
  close(execFds[0]);
  int status = 0;
  // Its output has ended: whatever stop comes now finds it gone, and its pid cannot be
  // reused before the wait below.
  if (options.stoppable) g_stoppableGroup.store(0);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.started = got <= 0;
  if (result.started && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

bool ProgramExists(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string path = end > start ? dirs.substr(start, end - start) : ".";
    path += '/';
    path += name;
    if (access(path.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace dorix::platform
