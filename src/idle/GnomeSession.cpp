/*
 * Asks GNOME's session manager on the session bus whether any application keeps the session from
 * going idle, and passes its InhibitorRemoved signal on to the released callback. The constructor
 * takes a reference on the bus and subscribes with this as the slot's userdata, so the destructor
 * drops the slot before the bus. IdleInhibited is a blocking call that answers false on any
 * failure.
 */
#include "idle/GnomeSession.h"

#include <systemd/sd-bus.h>

namespace dorix::idle {

namespace {

const char kService[] = "org.gnome.SessionManager";
const char kPath[] = "/org/gnome/SessionManager";
const char kInterface[] = "org.gnome.SessionManager";
// GsmInhibitorFlag: "inhibit the session being marked as idle".
constexpr uint32_t kInhibitIdle = 8;
// One second in microseconds, used as sd_bus_call's timeout: a session manager that is slower than
// this counts as not inhibiting.
constexpr uint64_t kAnswerWithinUsec = 1000 * 1000;

}  // namespace

GnomeSession::GnomeSession(sd_bus* bus, std::function<void()> released)
    : bus_(sd_bus_ref(bus)), released_(std::move(released)) {
  sd_bus_match_signal(bus_, &slot_, nullptr, kPath, kInterface, "InhibitorRemoved", &GnomeSession::Removed,
                      this);
}

GnomeSession::~GnomeSession() {
  sd_bus_slot_unref(slot_);
  sd_bus_unref(bus_);
}

bool GnomeSession::IdleInhibited() {
  sd_bus_message* call = nullptr;
  if (sd_bus_message_new_method_call(bus_, &call, kService, kPath, kInterface, "IsInhibited") < 0)
    return false;
  // Never start a session manager for this question.
  sd_bus_message_set_auto_start(call, 0);
  sd_bus_message_append(call, "u", kInhibitIdle);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int inhibited = 0;
  // When the call fails or times out, inhibited stays 0, so the answer is false.
  if (sd_bus_call(bus_, call, kAnswerWithinUsec, &error, &reply) >= 0)
    sd_bus_message_read(reply, "b", &inhibited);
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  return inhibited != 0;
}

int GnomeSession::Removed(sd_bus_message*, void* userdata, sd_bus_error*) {
  // released_ runs for every removed inhibitor, not only for idle ones; the signal's arguments are
  // never read.
  static_cast<GnomeSession*>(userdata)->released_();
  return 0;
}

}  // namespace dorix::idle
