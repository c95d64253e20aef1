/*
 * Watches logind on the system bus for the removal of this process's own session and runs ended
 * when that happens. The match is attached to the caller's sd-event loop, so the callback runs on
 * that loop. Any failure during setup leaves the object inert, with no error reported.
 */
#include "platform/idle/Logind.h"

#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>
#include <systemd/sd-login.h>

#include <cstdlib>
#include <string>

namespace dorix::idle {

namespace {

// Asks logind for the session of this pid, falls back to XDG_SESSION_ID, and gives an empty string
// when neither is known.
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

}  // namespace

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
  // If either step fails, slot_ is null and no signal arrives; bus_ stays open until the
  // destructor.
  if (sd_bus_attach_event(bus_, loop, SD_EVENT_PRIORITY_NORMAL) < 0 ||
      sd_bus_add_match(bus_, &slot_, rule.c_str(), &LogindSession::Removed, this) < 0)
    slot_ = nullptr;
}

LogindSession::~LogindSession() {
  // The slot goes first, so Removed cannot be called during teardown; both unref calls accept
  // null.
  sd_bus_slot_unref(slot_);
  if (bus_) sd_bus_detach_event(bus_);
  sd_bus_flush_close_unref(bus_);
}

int LogindSession::Removed(sd_bus_message*, void* userdata, sd_bus_error*) {
  // userdata is the object given to sd_bus_add_match; the match ends in the destructor, so this
  // pointer is live whenever a signal arrives.
  static_cast<LogindSession*>(userdata)->ended_();
  return 0;
}

}  // namespace dorix::idle
