/*
 * Wraps two session-bus services with sd-bus: a one-off question whether a name has an owner, and
 * a match that reports each change of a name's owner to a callback. The NameWatch registers its
 * match in the constructor, hands itself to the bus as userdata and drops the slot in its
 * destructor.
 */
#include "idle/Bus.h"

#include <systemd/sd-bus.h>

namespace dorix::idle {

bool NameHasOwner(sd_bus* bus, const char* name) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int has = 0;
  // A failed call leaves has at 0, so an unreachable bus reads as no owner.
  if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "NameHasOwner", &error, &reply, "s", name) >= 0)
    sd_bus_message_read(reply, "b", &has);
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  return has != 0;
}

NameWatch::NameWatch(sd_bus* bus, const std::string& name, std::function<void(const std::string&)> changed)
    : changed_(std::move(changed)) {
  // Bus names hold no quote or backslash, so the name goes into the rule as it is.
  const std::string rule =
      "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
      "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
      name + "'";
  // On failure the slot is cleared, and Watching() reports false.
  if (sd_bus_add_match(bus, &slot_, rule.c_str(), &NameWatch::Changed, this) < 0) slot_ = nullptr;
}

NameWatch::~NameWatch() {
  sd_bus_slot_unref(slot_);
}

int NameWatch::Changed(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const char* name = nullptr;
  const char* oldOwner = nullptr;
  const char* newOwner = nullptr;
  if (sd_bus_message_read(m, "sss", &name, &oldOwner, &newOwner) < 0) return 0;
  // A missing new owner is passed on as "", the form for a name that now has no owner.
  static_cast<NameWatch*>(userdata)->changed_(newOwner ? newOwner : "");
  // Returning 0 leaves the message to any other handler matching it.
  return 0;
}

}  // namespace dorix::idle
