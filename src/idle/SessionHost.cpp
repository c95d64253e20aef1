/*
 * Implements the WatcherHost side of the Watcher. It starts and adopts the saver, and runs
 * loginctl, as child processes on the loop's event source, and it answers the Watcher's questions
 * about XScreenSaver, GNOME's session manager and logind. It carries the Watcher's news to the
 * ScreenSaverService, to desktop notifications and to standard error. Attach hands over the
 * Watcher, the service and the GNOME session, and every call that uses one of them checks its
 * pointer first. Saver starts and ends also go to note_, so the session lock file can record them.
 */
#include "idle/SessionHost.h"

#include <time.h>

#include <cstdio>
#include <cstring>

#include "idle/Bus.h"
#include "idle/GnomeSession.h"
#include "idle/Logind.h"
#include "idle/Loop.h"
#include "idle/Process.h"
#include "idle/ScreenSaverService.h"
#include "idle/XScreenSaverDaemon.h"

namespace dorix::idle {

SessionHost::SessionHost(Loop& loop, sd_bus* bus, std::string x11Display, Log log)
    : loop_(loop), bus_(bus), x11Display_(std::move(x11Display)), log_(log) {}

void SessionHost::Attach(Watcher* watcher, ScreenSaverService* service, GnomeSession* gnome) {
  watcher_ = watcher;
  service_ = service;
  gnome_ = gnome;
}

// FindSaverFile resolves the path; Spawn gives the child's pid or a negative errno, turned into
// text here, and its exit callback ends the run through SaverGone.
WatcherHost::LaunchResult SessionHost::StartSaver(const std::string& path) {
  const std::string file = FindSaverFile(path);
  if (file.empty()) return {Launch::Missing, {}};
  const pid_t pid = Spawn(loop_.Event(), {file, "/s"}, [this](int status) {
    Say(Note::Event, "the saver's exit status: " + std::to_string(status));
    SaverGone();
  });
  if (pid < 0) return {Launch::Failed, std::strerror(static_cast<int>(-pid))};
  Say(Note::Event, "saver pid " + std::to_string(pid));
  // MarkOf can find nothing if the saver is already gone, in which case note_ is told nullopt.
  if (note_) note_(MarkOf(pid));
  return {Launch::Started, {}};
}

// StillRuns compares pid and start time, so a reused pid is not taken for the saver.
bool SessionHost::AdoptSaver(const ProcessMark& saver) {
  if (!Adopt(
          loop_.Event(), saver.pid, [&saver] { return StillRuns(saver); }, [this] { SaverGone(); }))
    return false;
  Say(Note::Event, "saver pid " + std::to_string(saver.pid) + " runs still");
  if (note_) note_(saver);
  return true;
}

void SessionHost::SaverGone() {
  // The lock file forgets the saver before the Watcher reacts; this path is shared by started and
  // adopted savers.
  if (note_) note_(std::nullopt);
  if (watcher_) watcher_->SaverEnded();
}

bool SessionHost::XScreenSaverRuns() {
  return XScreenSaverDaemonRuns(x11Display_);
}

bool SessionHost::SessionInhibited() {
  // Without a GnomeSession attached, the session never holds the saver off.
  return gnome_ && gnome_->IdleInhibited();
}

void SessionHost::LockSession() {
  // loginctl asks logind, which tells the desktop's own locker to lock.
  const pid_t pid = Spawn(loop_.Event(), {"loginctl", "lock-session"}, [this](int status) {
    LockRequest request;
    // A zero exit means only that logind took the request; whether the session locked is checked
    // afterwards by the Watcher.
    request.outcome = status == 0 ? LockRequest::Outcome::Asked : LockRequest::Outcome::Failed;
    request.status = status;
    if (watcher_) watcher_->LockRequestEnded(request);
  });
  // A negative pid means loginctl could not be run at all, reported at once as Missing with the
  // system's error.
  if (pid < 0 && watcher_) {
    LockRequest request;
    request.outcome = LockRequest::Outcome::Missing;
    request.why = std::strerror(static_cast<int>(-pid));
    watcher_->LockRequestEnded(request);
  }
}

std::optional<bool> SessionHost::SessionLocked() {
  return LogindLockedHint();
}

void SessionHost::TellUser(const std::string& summary, const std::string& body) {
  Say(Note::Error, summary + ": " + body);
  if (!bus_ || !NameHasOwner(bus_, "org.freedesktop.Notifications")) return;
  // Sent without waiting: the server's answer (the notification's id) is of no use here.
  sd_bus_message* m = nullptr;
  // Notify's arguments: application name, replaces_id 0 (a new notification), icon, summary, body,
  // an empty actions array, hints with urgency byte 2 (critical in the notification spec), and
  // expire timeout -1 (the server's default).
  if (sd_bus_message_new_method_call(bus_, &m, "org.freedesktop.Notifications",
                                     "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                     "Notify") >= 0 &&
      sd_bus_message_append(m, "susssasa{sv}i", "Screen Saver", 0u, "dialog-warning", summary.c_str(),
                            body.c_str(), 0, 1, "urgency", "y", 2, -1) >= 0)
    sd_bus_send(bus_, m, nullptr);
  // Unreferenced whether or not the message was built and sent.
  sd_bus_message_unref(m);
}

void SessionHost::NothingToWatch() {
  // A set callback replaces the default of leaving the loop with status 0.
  if (nothing_)
    nothing_();
  else
    loop_.Exit(0);
}

void SessionHost::SaverActiveChanged(bool running) {
  if (service_) service_->ActiveChanged(running);
}

void SessionHost::SessionGone() {
  Say(Note::Event, "the session is gone");
  loop_.Exit(0);
}

void SessionHost::Say(Note note, const std::string& text) {
  // Errors are written in both log modes, events only in Log::Events, and stderr is flushed each
  // time.
  if (note == Note::Error) {
    std::fprintf(stderr, "dorixidle: %s\n", text.c_str());
  } else if (log_ == Log::Events) {
    // CLOCK_BOOTTIME, as the show's timing marks, so that the two can be laid side by side.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Seconds and milliseconds: a tv_nsec of 123456789 prints as ".123".
    std::fprintf(stderr, "dorixidle: [%lld.%03ld] %s\n", static_cast<long long>(now.tv_sec),
                 now.tv_nsec / 1000000, text.c_str());
  }
  std::fflush(stderr);
}

}  // namespace dorix::idle
