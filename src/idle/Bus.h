#pragma once

#include <systemd/sd-bus.h>

#include <functional>
#include <string>

namespace dorix::idle {

// Small services on the session bus that several parts of the watcher need.

bool NameHasOwner(sd_bus* bus, const char* name);

// Calls back whenever a bus name changes hands: the new owner's unique name, or ""
// when it has none now. The bus sends only this name's changes.
class NameWatch {
 public:
  NameWatch(sd_bus* bus, const std::string& name, std::function<void(const std::string& newOwner)> changed);
  ~NameWatch();
  NameWatch(const NameWatch&) = delete;
  NameWatch& operator=(const NameWatch&) = delete;
  bool Watching() const { return slot_ != nullptr; }

 private:
  static int Changed(sd_bus_message* m, void* userdata, sd_bus_error* error);

  sd_bus_slot* slot_ = nullptr;
  std::function<void(const std::string&)> changed_;
};

}  // namespace dorix::idle
