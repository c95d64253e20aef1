#pragma once

#include <memory>
#include <string>

#include "idle/IdleSource.h"

namespace dorix::idle {

// A seat without input devices, chosen by name ("dummy"): the user is idle the armed
// time after each Arm and is only ever back through SimulateActivity, which counts as
// input. Real time where the timers are the loop's; a fake clock's in the tests.
std::unique_ptr<IdleSource> OpenDummyIdle(const IdleEnvironment& env, IdleSink& sink, std::string* why);

}  // namespace dorix::idle
