#pragma once

#include <systemd/sd-bus.h>

#include <functional>

namespace dorix::idle {

// GNOME's session manager: applications ask it (not us) to keep the session from
// going idle. IsInhibited(8) says whether one does; InhibitorRemoved says that a
// hold may have ended. Where no session manager is on the bus nothing is inhibited.
class GnomeSession {
 public:
  GnomeSession(sd_bus* bus, std::function<void()> released);
  ~GnomeSession();
  GnomeSession(const GnomeSession&) = delete;
  GnomeSession& operator=(const GnomeSession&) = delete;

  bool IdleInhibited();

 private:
  static int Removed(sd_bus_message* m, void* userdata, sd_bus_error* error);

  sd_bus* bus_;
  std::function<void()> released_;
  sd_bus_slot* slot_ = nullptr;
};

}  // namespace dorix::idle
