/*
 * Talks to logind on the system bus in three ways: a one-shot read of the session's LockedHint, a
 * survey of what locking tools exist, and LogindSession. LogindSession keeps its own system-bus
 * connection attached to the loop and calls ended when logind reports that the watcher's session
 * was removed. The one-shot helpers each open a fresh connection with a two-second call timeout
 * and close it before they return.
 */
#include "idle/Logind.h"

#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>
#include <systemd/sd-login.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "idle/Bus.h"
#include "idle/XScreenSaverDaemon.h"

namespace dorix::idle {

namespace {

// The session of this process as sd-login sees it (pid 0 means the caller, and id is allocated and
// freed here), else XDG_SESSION_ID, else empty.
std::string OwnSession() {
  char* id = nullptr;
  if (sd_pid_get_session(0, &id) >= 0 && id) {
    std::string s = id;
    free(id);
    return s;
  }
  const char* env = std::getenv("XDG_SESSION_ID");
  return env ? env : "";
}

const char kLogind[] = "org.freedesktop.login1";
// The caller's session, or the user's session on a display when the caller has none
// (a watcher that a systemd user service started).
const char kOwnSessionPath[] = "/org/freedesktop/login1/session/auto";
const char kSessionInterface[] = "org.freedesktop.login1.Session";

// The system bus, for calls that give up after two seconds; null without one.
sd_bus* SystemBus() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return nullptr;
  sd_bus_set_method_call_timeout(bus, 2'000'000);
  return bus;
}

// Tries program in each PATH entry in turn. An empty entry (from "::" or a leading or trailing
// colon) stands for ".", and an unset PATH counts as one empty entry. E.g. "/usr/bin::" tries
// /usr/bin, then "." twice.
bool InPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  size_t pos = 0;
  while (pos <= folders.size()) {
    size_t colon = folders.find(':', pos);
    if (colon == std::string::npos) colon = folders.size();
    const std::string folder = colon > pos ? folders.substr(pos, colon - pos) : ".";
    if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    pos = colon + 1;
  }
  return false;
}

}  // namespace

std::optional<bool> LogindLockedHint() {
  sd_bus* bus = SystemBus();
  if (!bus) return std::nullopt;
  int locked = 0;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const int r = sd_bus_get_property_trivial(bus, kLogind, kOwnSessionPath, kSessionInterface, "LockedHint",
                                            &error, 'b', &locked);
  sd_bus_error_free(&error);
  sd_bus_flush_close_unref(bus);
  // A failed read gives nullopt rather than false, which keeps an unknown lock state apart from an
  // unlocked one.
  if (r < 0) return std::nullopt;
  return locked != 0;
}

LockFacts GatherLockFacts(const std::string& x11Display, bool xscreensaverIsUsers) {
  LockFacts facts;
  facts.xscreensaverLocks = xscreensaverIsUsers && XScreenSaverDaemonRuns(x11Display);
  facts.loginctl = InPath("loginctl");
  if (sd_bus* bus = SystemBus()) {
    facts.logind = NameHasOwner(bus, kLogind);
    if (facts.logind) {
      char* id = nullptr;
      sd_bus_error error = SD_BUS_ERROR_NULL;
      // Reading Id only tests that logind resolves the auto path to a session; the id itself is
      // discarded.
      facts.session = sd_bus_get_property_string(bus, kLogind, kOwnSessionPath, kSessionInterface, "Id",
                                                 &error, &id) >= 0;
      sd_bus_error_free(&error);
      free(id);
    }
    sd_bus_flush_close_unref(bus);
  }
  return facts;
}

LogindSession::LogindSession(sd_event* loop, std::function<void()> ended) : ended_(std::move(ended)) {
  const std::string session = OwnSession();
  // Session ids are letters and digits: safe inside the rule's quotes.
  if (session.empty() || session.find('\'') != std::string::npos) return;
  if (sd_bus_open_system(&bus_) < 0) {
    bus_ = nullptr;
    return;
  }
  const std::string rule =
      "type='signal',path='/org/freedesktop/login1',"
      "interface='org.freedesktop.login1.Manager',member='SessionRemoved',arg0='" +
      session + "'";
  // If attaching or adding the match fails, slot_ is null and Watching reports false; the
  // connection stays open until the destructor.
  if (sd_bus_attach_event(bus_, loop, SD_EVENT_PRIORITY_NORMAL) < 0 ||
      sd_bus_add_match(bus_, &slot_, rule.c_str(), &LogindSession::Removed, this) < 0)
    slot_ = nullptr;
}

LogindSession::~LogindSession() {
  sd_bus_slot_unref(slot_);
  // Detaches from the loop before the connection is flushed and closed.
  if (bus_) sd_bus_detach_event(bus_);
  sd_bus_flush_close_unref(bus_);
}

int LogindSession::Removed(sd_bus_message*, void* userdata, sd_bus_error*) {
  static_cast<LogindSession*>(userdata)->ended_();
  return 0;
}

}  // namespace dorix::idle
