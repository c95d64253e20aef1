#pragma once

#include <cstdint>
#include <functional>

namespace dorix::idle {

// One-shot timers on a monotonic millisecond clock. The watcher's event loop provides
// them; the tests drive a fake one by hand. A timer fires once, on the loop's thread,
// and never after it was cancelled.
class Timers {
 public:
  using Id = uint64_t;  // 0 is no timer
  virtual ~Timers() = default;
  virtual uint64_t NowMs() const = 0;
  virtual Id After(uint64_t ms, std::function<void()> fire) = 0;
  // Unknown ids and timers that fired already are ignored.
  virtual void Cancel(Id id) = 0;
};

// A timer that is stopped when it goes away, and stopped before it starts again.
class Timer {
 public:
  explicit Timer(Timers& timers) : timers_(timers) {}
  ~Timer() { Stop(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void Start(uint64_t ms, std::function<void()> fire) {
    Stop();
    id_ = timers_.After(ms, [this, fire = std::move(fire)] {
      id_ = 0;
      fire();
    });
  }
  void Stop() {
    if (id_ != 0) timers_.Cancel(id_);
    id_ = 0;
  }
  bool Running() const { return id_ != 0; }

 private:
  Timers& timers_;
  Timers::Id id_ = 0;
};

}  // namespace dorix::idle
