#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sd_event;
struct sd_bus;

namespace dorix::idle {

class Timers;

// Where an idle source reports to.
class IdleSink {
 public:
  virtual ~IdleSink() = default;
  // The user has not touched the keyboard or the pointer for the armed time.
  virtual void OnIdle() = 0;
  // The first input after OnIdle.
  virtual void OnActive() = 0;
  // The display (or the desktop that answered for it) is gone: the session ended.
  virtual void OnSessionGone() = 0;
};

// One way of learning how long the user has been away: the desktop's idle monitor, a
// Wayland idle protocol, the X server's screen-saver extension, or the dummy. Every
// source has this shape:
// - Arm(ms) starts counting afresh: OnIdle comes once the user has had no input for
//   ms, counted from the later of the last input and the call itself; then OnActive
//   at the next input; then OnIdle again after ms without input, and so on. Arming
//   again replaces the time and starts the count again.
// - Disarm() stops the reports until the next Arm.
// - SimulateActivity() counts as input on the desktop itself where the desktop can
//   be told so (the display's own blanking and other idle watchers see it too).
// Between events a source neither polls nor wakes, except where the display offers no
// event for the return of the user (X11: a check once a second after OnIdle).
class IdleSource {
 public:
  virtual ~IdleSource() = default;
  virtual void Arm(uint32_t ms) = 0;
  virtual void Disarm() = 0;
  virtual void SimulateActivity() = 0;
};

// What a source may use to open: the session's loop, its bus (null without one) and
// the displays named by the environment (empty when unset).
struct IdleEnvironment {
  sd_event* loop = nullptr;
  sd_bus* bus = nullptr;
  Timers* timers = nullptr;
  std::string waylandDisplay;
  std::string x11Display;
};

// One row of the backends' table: open gives nullptr when the session does not offer
// what the backend needs, and says why in *why.
struct IdleBackend {
  const char* name;
  const char* description;
  std::unique_ptr<IdleSource> (*open)(const IdleEnvironment& env, IdleSink& sink, std::string* why);
};

}  // namespace dorix::idle
