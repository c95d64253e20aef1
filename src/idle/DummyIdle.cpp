/*
 * Offers an idle source without input devices that uses only timers. Arm starts a countdown of ms,
 * and OnIdle is reported when it runs out. SimulateActivity restarts the countdown and reports
 * OnActive if idle had been reported.
 */
#include "idle/DummyIdle.h"

#include "idle/Timers.h"

namespace dorix::idle {

namespace {

class DummyIdle : public IdleSource {
 public:
  DummyIdle(Timers& timers, IdleSink& sink) : sink_(sink), timer_(timers) {}

  void Arm(uint32_t ms) override {
    ms_ = ms;
    armed_ = true;
    idle_ = false;
    // Arming again restarts the countdown and forgets an earlier idle state.
    Count();
  }
  void Disarm() override {
    armed_ = false;
    idle_ = false;
    timer_.Stop();
  }
  void SimulateActivity() override {
    if (!armed_) return;
    // The countdown restarts before OnActive, so the sink sees active with the next idle already
    // pending.
    Count();
    if (idle_) {
      idle_ = false;
      sink_.OnActive();
    }
  }

 private:
  void Count() {
    timer_.Start(ms_, [this] {
      idle_ = true;
      sink_.OnIdle();
    });
  }

  IdleSink& sink_;
  Timer timer_;
  uint32_t ms_ = 0;
  bool armed_ = false;
  bool idle_ = false;
};

}  // namespace

std::unique_ptr<IdleSource> OpenDummyIdle(const IdleEnvironment& env, IdleSink& sink, std::string* why) {
  if (!env.timers) {
    if (why) *why = "no timers";
    return nullptr;
  }
  return std::make_unique<DummyIdle>(*env.timers, sink);
}

}  // namespace dorix::idle
