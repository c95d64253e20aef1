#pragma once

#include <memory>
#include <unordered_map>

#include "idle/Timers.h"

struct sd_event;
struct sd_event_source;

namespace dorix::idle {

// The watcher's one event loop (sd-event): the bus, the display connections, inotify,
// the saver's end and the timers all wake it, and nothing else does. Timers run on
// CLOCK_MONOTONIC.
class Loop : public Timers {
 public:
  Loop();
  ~Loop() override;
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  bool Ready() const { return event_ != nullptr; }
  sd_event* Event() const { return event_; }
  // Runs until Exit; gives Exit's code.
  int Run();
  void Exit(int code);

  uint64_t NowMs() const override;
  Id After(uint64_t ms, std::function<void()> fire) override;
  void Cancel(Id id) override;

 private:
  struct Pending {
    Loop* loop;
    Id id;
    std::function<void()> fire;
    sd_event_source* source = nullptr;
  };
  static int Fired(sd_event_source* source, uint64_t usec, void* userdata);

  sd_event* event_ = nullptr;
  Id next_ = 1;
  std::unordered_map<Id, std::unique_ptr<Pending>> pending_;
};

}  // namespace dorix::idle
