// GNOME's idle monitor: Mutter's org.gnome.Mutter.IdleMonitor on the session bus.
// An idle watch fires each time the idle time passes its interval, and a user-active
// watch fires once at the next input. The monitor counts from the last input only,
// so a timer of ours covers the count from Arm: when it runs out, the idle time the
// monitor gives decides.
#include <systemd/sd-bus.h>

#include "idle/Backends.h"
#include "idle/Bus.h"
#include "idle/Timers.h"

namespace dorix::idle {

namespace {

const char kService[] = "org.gnome.Mutter.IdleMonitor";
const char kPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
const char kInterface[] = "org.gnome.Mutter.IdleMonitor";

class MutterIdle : public IdleSource {
 public:
  MutterIdle(sd_bus* bus, Timers& timers, IdleSink& sink)
      : bus_(sd_bus_ref(bus)), timers_(timers), sink_(sink), timer_(timers) {}

  ~MutterIdle() override {
    RemoveWatches();
    sd_bus_slot_unref(fired_);
    owner_.reset();
    sd_bus_unref(bus_);
  }

  bool Watch(std::string* why) {
    if (sd_bus_match_signal(bus_, &fired_, nullptr, kPath, kInterface, "WatchFired", &MutterIdle::Fired,
                            this) < 0) {
      *why = "cannot listen to the idle monitor";
      return false;
    }
    owner_ = std::make_unique<NameWatch>(bus_, kService, [this](const std::string& owner) {
      if (owner.empty()) sink_.OnSessionGone();
    });
    return owner_->Watching();
  }

  void Arm(uint32_t ms) override {
    RemoveWatches();
    ms_ = ms;
    armedAt_ = timers_.NowMs();
    idle_ = false;
    idleWatch_ = AddIdleWatch(ms);
    timer_.Start(ms, [this] {
      if (!idle_ && Idletime() >= ms_) ReportIdle();
    });
  }

  void Disarm() override {
    RemoveWatches();
    timer_.Stop();
    idle_ = false;
  }

  void SimulateActivity() override {
    sd_bus_call_method_async(bus_, nullptr, kService, kPath, kInterface, "ResetIdletime", nullptr, nullptr,
                             "");
  }

 private:
  // The new watch's id, 0 when the call failed.
  uint32_t AddIdleWatch(uint64_t ms) { return WatchId(CallMethod("AddIdleWatch", "t", ms)); }
  uint32_t AddUserActiveWatch() { return WatchId(CallMethod("AddUserActiveWatch", "")); }

  template <typename... Args>
  sd_bus_message* CallMethod(const char* method, const char* types, Args... args) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    sd_bus_call_method(bus_, kService, kPath, kInterface, method, &error, &reply, types, args...);
    sd_bus_error_free(&error);
    return reply;
  }

  static uint32_t WatchId(sd_bus_message* reply) {
    uint32_t id = 0;
    if (reply) sd_bus_message_read(reply, "u", &id);
    sd_bus_message_unref(reply);
    return id;
  }

  uint64_t Idletime() {
    sd_bus_message* reply = CallMethod("GetIdletime", "");
    uint64_t ms = 0;
    if (reply) sd_bus_message_read(reply, "t", &ms);
    sd_bus_message_unref(reply);
    return ms;
  }

  void RemoveWatches() {
    for (uint32_t* id : {&idleWatch_, &activeWatch_}) {
      if (*id != 0)
        sd_bus_call_method_async(bus_, nullptr, kService, kPath, kInterface, "RemoveWatch", nullptr, nullptr,
                                 "u", *id);
      *id = 0;
    }
  }

  void ReportIdle() {
    idle_ = true;
    timer_.Stop();
    activeWatch_ = AddUserActiveWatch();
    sink_.OnIdle();
  }

  static int Fired(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<MutterIdle*>(userdata);
    uint32_t id = 0;
    if (sd_bus_message_read(m, "u", &id) < 0 || id == 0) return 0;
    if (id == self->idleWatch_) {
      // Before the count from Arm ran out the timer decides.
      if (!self->idle_ && self->timers_.NowMs() >= self->armedAt_ + self->ms_) self->ReportIdle();
    } else if (id == self->activeWatch_) {
      self->activeWatch_ = 0;  // fires once
      if (self->idle_) {
        self->idle_ = false;
        self->sink_.OnActive();
      }
    }
    return 0;
  }

  sd_bus* bus_;
  Timers& timers_;
  IdleSink& sink_;
  Timer timer_;
  sd_bus_slot* fired_ = nullptr;
  std::unique_ptr<NameWatch> owner_;
  uint32_t ms_ = 0;
  uint64_t armedAt_ = 0;
  uint32_t idleWatch_ = 0;
  uint32_t activeWatch_ = 0;
  bool idle_ = false;
};

}  // namespace

std::unique_ptr<IdleSource> OpenMutterIdle(const IdleEnvironment& env, IdleSink& sink, std::string* why) {
  if (!env.bus) {
    *why = "no session bus";
    return nullptr;
  }
  if (!NameHasOwner(env.bus, kService)) {
    *why = std::string(kService) + " is not on the session bus";
    return nullptr;
  }
  auto source = std::make_unique<MutterIdle>(env.bus, *env.timers, sink);
  if (!source->Watch(why)) return nullptr;
  return source;
}

}  // namespace dorix::idle
