#pragma once

#include <systemd/sd-bus.h>

#include <map>
#include <memory>
#include <string>

namespace dorix::idle {

class NameWatch;
class Watcher;

// org.freedesktop.ScreenSaver on the session bus, served where nobody else owns the
// name (the desktop's own service comes first): Inhibit, UnInhibit, GetActive,
// SimulateUserActivity and the ActiveChanged signal, at /org/freedesktop/ScreenSaver
// and at /ScreenSaver. A caller's inhibitions end when its connection closes. The
// name is let go to any service that asks to replace it, and taken again when it
// falls free.
class ScreenSaverService {
 public:
  ScreenSaverService(sd_bus* bus, Watcher& watcher);
  ~ScreenSaverService();
  ScreenSaverService(const ScreenSaverService&) = delete;
  ScreenSaverService& operator=(const ScreenSaverService&) = delete;

  bool Serving() const { return serving_; }
  void ActiveChanged(bool running);

 private:
  void TakeName();
  void WatchCaller(const std::string& caller);
  void ForgetCallerIfDone(const std::string& caller);

  static int Inhibit(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int UnInhibit(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int GetActive(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int SimulateUserActivity(sd_bus_message* m, void* userdata, sd_bus_error* error);

  sd_bus* bus_;
  Watcher& watcher_;
  bool serving_ = false;
  sd_bus_slot* objects_[2] = {nullptr, nullptr};
  std::unique_ptr<NameWatch> name_;
  std::map<std::string, std::unique_ptr<NameWatch>> callers_;
};

}  // namespace dorix::idle
