// dorixidle: the idle watcher that starts the active screen saver after the idle time,
// one per session, resident for the session's life. The installer starts it with
// --detach and learns from its exit status whether it watches now.
#include <fcntl.h>
#include <signal.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "activation/ScreenSaverInstall.h"
#include "idle/Backends.h"
#include "idle/GnomeSession.h"
#include "idle/Logind.h"
#include "idle/Loop.h"
#include "idle/RecordWatch.h"
#include "idle/SaverRecord.h"
#include "idle/ScreenSaverService.h"
#include "idle/SessionHost.h"
#include "idle/SessionLock.h"
#include "idle/Watcher.h"
#include "platform/Registry.h"

using namespace dorix;
using namespace dorix::idle;

namespace {

// Exit statuses, also what --detach's parent reports.
enum Status : int {
  kWatching = 0,  // watched until the session ended (with --detach: watches now)
  kNoSource = 1,  // the session offers no idle source, or the watcher could not start
  kUsage = 2,
  kAlreadyWatching = 3,  // another watcher has this session
};

const char kUsageText[] =
    "Usage: dorixidle [--detach] [--verbose] [--backend NAME]\n"
    "       dorixidle --status | --list-backends | --help | --version\n"
    "Starts the active screen saver after the idle time, one watcher per session.\n"
    "  --detach         run in the background; the exit status says whether it watches:\n"
    "                   0 watching, 1 no idle source here, 3 one already watches\n"
    "  --verbose        write what happens to standard error\n"
    "  --backend NAME   take this idle source (see --list-backends) instead of the first\n"
    "                   the session offers\n"
    "  --status         print the pid of this session's watcher; exit 0 when one runs, 1 if not\n";

struct Options {
  bool detach = false;
  bool verbose = false;
  bool status = false;
  bool listBackends = false;
  std::string backend;
};

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// nullopt with the exit status set when the command line asks for no watcher.
std::optional<Options> ParseOptions(int argc, char** argv, int* exitStatus) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--detach") {
      o.detach = true;
    } else if (a == "--verbose" || a == "-v") {
      o.verbose = true;
    } else if (a == "--status") {
      o.status = true;
    } else if (a == "--list-backends") {
      o.listBackends = true;
    } else if (a == "--backend" && i + 1 < argc) {
      o.backend = argv[++i];
    } else if (a.rfind("--backend=", 0) == 0) {
      o.backend = a.substr(10);
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsageText, stdout);
      *exitStatus = 0;
      return std::nullopt;
    } else if (a == "--version") {
      std::printf("dorixidle %s\n", DORIX_VERSION);
      *exitStatus = 0;
      return std::nullopt;
    } else {
      std::fprintf(stderr, "dorixidle: unknown argument %s\n%s", a.c_str(), kUsageText);
      *exitStatus = kUsage;
      return std::nullopt;
    }
  }
  return o;
}

// With --detach the parent waits for one byte from the child: the status to exit with.
int readyPipe = -1;

// A watcher that runs in the background keeps neither the starter's terminal nor its
// pipes open: what it has to say from now on goes to the journal where there is one.
void LetGoOfStarter() {
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return;
  dup2(null, STDOUT_FILENO);
  const int journal = sd_journal_stream_fd("dorixidle", LOG_INFO, 0);
  dup2(journal >= 0 ? journal : null, STDERR_FILENO);
  if (journal >= 0) close(journal);
  close(null);
}

void Ready(int status) {
  if (readyPipe < 0) return;
  // Until now the starter reads why a watcher could not start on its own stderr.
  if (status == kWatching) LetGoOfStarter();
  const char byte = static_cast<char>(status);
  [[maybe_unused]] const ssize_t n = write(readyPipe, &byte, 1);
  close(readyPipe);
  readyPipe = -1;
}

// Returns in the child only; the parent exits with the child's report.
void Detach() {
  int fds[2];
  const pid_t pid = pipe2(fds, O_CLOEXEC) == 0 ? fork() : -1;
  if (pid < 0) {
    std::fprintf(stderr, "dorixidle: cannot start in the background: %s\n", std::strerror(errno));
    std::exit(kNoSource);
  }
  if (pid > 0) {
    close(fds[1]);
    char byte = kNoSource;
    if (read(fds[0], &byte, 1) != 1) byte = kNoSource;
    _exit(byte);
  }
  close(fds[0]);
  readyPipe = fds[1];
  setsid();
  const std::string home = Env("HOME");
  if (home.empty() || chdir(home.c_str()) != 0) {
    [[maybe_unused]] const int r = chdir("/");
  }
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    close(null);
  }
}

SaverRecord ReadRecord() {
  return ReadSaverRecord(activation::SystemIniPath(), registry::FilePath(),
                         Env("HOME") + "/.local/lib/dorixsaver/");
}

LockPlaces EnvLockPlaces() {
  return {Env("XDG_RUNTIME_DIR"), Env("XDG_CACHE_HOME"), Env("HOME")};
}

int Watch(const Options& options) {
  const std::string wayland = Env("WAYLAND_DISPLAY");
  const std::string x11 = Env("DISPLAY");
  const std::string session = SessionName(wayland, x11);
  const LockFolderChoice lockFolder = LockFolder(EnvLockPlaces());
  if (lockFolder.path.empty()) {
    std::fprintf(stderr, "dorixidle: %s\n", lockFolder.why.c_str());
    return kNoSource;
  }

  // The loop takes these as events; the saver gets them back unblocked.
  sigset_t mask;
  sigemptyset(&mask);
  for (const int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&mask, s);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // A folder made for the locks goes when the last of them does (rmdir: only when empty).
  struct MadeFolder {
    std::string path;
    ~MadeFolder() {
      if (!path.empty()) rmdir(path.c_str());
    }
  } madeFolder{lockFolder.madeForLocks ? lockFolder.path : std::string()};
  SessionLock lock;
  pid_t holder = 0;
  std::string why;
  switch (lock.Take(SessionLockPath(lockFolder.path, session), &holder, &why)) {
    case SessionLock::Result::Taken:
      break;
    case SessionLock::Result::Held:
      std::fprintf(stderr, "dorixidle: already watching %s (pid %d)\n", session.c_str(),
                   static_cast<int>(holder));
      return kAlreadyWatching;
    case SessionLock::Result::Failed:
      std::fprintf(stderr, "dorixidle: %s\n", why.c_str());
      return kNoSource;
  }

  Loop loop;
  if (!loop.Ready()) {
    std::fprintf(stderr, "dorixidle: cannot make an event loop\n");
    return kNoSource;
  }
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0 || sd_bus_attach_event(bus, loop.Event(), SD_EVENT_PRIORITY_NORMAL) < 0) {
    sd_bus_unref(bus);
    bus = nullptr;
  }
  std::unique_ptr<sd_bus, decltype(&sd_bus_flush_close_unref)> busOwner(bus, &sd_bus_flush_close_unref);

  SessionHost host(loop, bus, wayland.empty() ? x11 : std::string(),
                   options.verbose ? SessionHost::Log::Events : SessionHost::Log::Errors);
  host.NoteSaversIn([&lock](const std::optional<ProcessMark>& saver) { lock.NoteSaver(saver); });
  Watcher watcher(loop, host);
  IdleEnvironment env;
  env.loop = loop.Event();
  env.bus = bus;
  env.timers = &loop;
  env.waylandDisplay = wayland;
  env.x11Display = x11;
  ChosenSource chosen = ChooseIdleSource(env, watcher, options.backend);
  if (!chosen.source) {
    std::fprintf(stderr, "dorixidle: no idle source in this session:\n%s", chosen.why.c_str());
    return kNoSource;
  }
  // Mutter's monitor lives on the bus: without the bus there is no session left.
  if (bus && std::string(chosen.backend->name) == "mutter") sd_bus_set_exit_on_disconnect(bus, 1);

  std::unique_ptr<ScreenSaverService> service;
  std::unique_ptr<GnomeSession> gnome;
  if (bus) {
    service = std::make_unique<ScreenSaverService>(bus, watcher);
    gnome = std::make_unique<GnomeSession>(bus, [&watcher] { watcher.SessionHoldReleased(); });
  }
  host.Attach(&watcher, service.get(), gnome.get());
  LogindSession logind(loop.Event(), [&host] { host.SessionGone(); });

  RecordWatch record(loop.Event(), registry::ConfigFolder(), {"system.INI", "registry.ini"},
                     [&watcher] { watcher.RecordChanged(ReadRecord()); });
  host.WhenNothingToWatch([&loop, &watcher] {
    // A saver named again the moment before (its change not read yet) keeps the watcher:
    // whoever named it found this one running and started none.
    const SaverRecord now = ReadRecord();
    if (now.saver.empty())
      loop.Exit(0);
    else
      watcher.RecordChanged(now);
  });
  for (const int s : {SIGTERM, SIGINT, SIGHUP})
    sd_event_add_signal(loop.Event(), nullptr, s, nullptr, nullptr);  // the default handler ends the loop

  host.Say(WatcherHost::Note::Event,
           "watching " + session + " with " + chosen.backend->name +
               (service && service->Serving() ? ", serving org.freedesktop.ScreenSaver" : ""));
  watcher.Begin(*chosen.source, ReadRecord());
  // The watcher before this one was killed outright while its saver ran: that show goes
  // on as this one's, and no second one starts over it.
  if (const auto left = lock.LeftSaver(); left && host.AdoptSaver(*left)) watcher.SaverAdopted();
  Ready(kWatching);
  const int r = loop.Run();
  return r < 0 ? kNoSource : kWatching;
}

}  // namespace

int main(int argc, char** argv) {
  int exitStatus = 0;
  const std::optional<Options> options = ParseOptions(argc, argv, &exitStatus);
  if (!options) return exitStatus;

  if (options->listBackends) {
    for (const IdleBackend& b : IdleBackends()) std::printf("%-16s %s\n", b.name, b.description);
    return 0;
  }
  if (options->status) {
    const std::string session = SessionName(Env("WAYLAND_DISPLAY"), Env("DISPLAY"));
    const LockFolderChoice folder = LockFolder(EnvLockPlaces());
    if (folder.path.empty()) return 1;
    const auto holder = SessionLock::Holder(SessionLockPath(folder.path, session));
    if (!holder) return 1;
    std::printf("%d\n", static_cast<int>(*holder));
    return 0;
  }
  if (options->detach) Detach();
  const int status = Watch(*options);
  Ready(status);
  return status;
}
