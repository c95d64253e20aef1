/*
 * Carries out the watcher's requests in the session. It starts the saver and loginctl through
 * Spawn on the loop, asks about the XScreenSaver daemon and GNOME's inhibitions, passes the
 * saver's state to the bus service, and writes notes to standard error. Until Attach runs, the
 * watcher, service and GNOME pointers are null, and the calls that use them do nothing or answer
 * false.
 */
#include "platform/idle/SessionHost.h"

#include <time.h>

#include <cstdio>
#include <cstring>

#include "platform/idle/GnomeSession.h"
#include "platform/idle/Loop.h"
#include "platform/idle/Process.h"
#include "platform/idle/ScreenSaverService.h"
#include "platform/idle/XScreenSaverDaemon.h"

namespace dorix::idle {

SessionHost::SessionHost(Loop& loop, std::string x11Display, Log log)
    : loop_(loop), x11Display_(std::move(x11Display)), log_(log) {}

void SessionHost::Attach(Watcher* watcher, ScreenSaverService* service, GnomeSession* gnome) {
  watcher_ = watcher;
  service_ = service;
  gnome_ = gnome;
}

// An empty FindSaverFile result gives Missing before anything is spawned; a spawn error gives
// Failed with its strerror text, so -ENOENT gives "No such file or directory".
WatcherHost::LaunchResult SessionHost::StartSaver(const std::string& path) {
  const std::string file = FindSaverFile(path);
  if (file.empty()) return {Launch::Missing, {}};
  // The lambda holds this and runs later on the loop, so the host must outlive the saver process.
  const pid_t pid = Spawn(loop_.Event(), {file, "/s"}, [this](int status) {
    Say(Note::Event, "the saver's exit status: " + std::to_string(status));
    // watcher_ is checked when the saver ends, not when it starts.
    if (watcher_) watcher_->SaverEnded();
  });
  if (pid < 0) return {Launch::Failed, std::strerror(static_cast<int>(-pid))};
  Say(Note::Event, "saver pid " + std::to_string(pid));
  return {Launch::Started, {}};
}

bool SessionHost::XScreenSaverRuns() {
  return XScreenSaverDaemonRuns(x11Display_);
}

bool SessionHost::SessionInhibited() {
  return gnome_ && gnome_->IdleInhibited();
}

void SessionHost::LockSession() {
  // loginctl asks logind, which tells the desktop's own locker to lock.
  const pid_t pid = Spawn(loop_.Event(), {"loginctl", "lock-session"}, [this](int status) {
    if (status != 0)
      Say(Note::Error, "loginctl lock-session failed (exit status " + std::to_string(status) + ")");
  });
  if (pid < 0) Say(Note::Error, std::string("cannot run loginctl: ") + std::strerror(static_cast<int>(-pid)));
}

void SessionHost::SaverActiveChanged(bool running) {
  if (service_) service_->ActiveChanged(running);
}

void SessionHost::SessionGone() {
  Say(Note::Event, "the session is gone");
  // Ends the loop with status 0.
  loop_.Exit(0);
}

void SessionHost::Say(Note note, const std::string& text) {
  // Errors are always printed; other notes only with Log::Events.
  if (note == Note::Error) {
    std::fprintf(stderr, "dorixidle: %s\n", text.c_str());
  } else if (log_ == Log::Events) {
    // CLOCK_BOOTTIME, as the show's timing marks, so that the two can be laid side by side.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Seconds with milliseconds: tv_sec 1234 and tv_nsec 567890123 print as "[1234.567]".
    std::fprintf(stderr, "dorixidle: [%lld.%03ld] %s\n", static_cast<long long>(now.tv_sec),
                 now.tv_nsec / 1000000, text.c_str());
  }
  std::fflush(stderr);
}

}  // namespace dorix::idle
