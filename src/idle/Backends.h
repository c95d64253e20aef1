#pragma once

#include <memory>
#include <span>
#include <string>

#include "idle/IdleSource.h"

namespace dorix::idle {

std::unique_ptr<IdleSource> OpenMutterIdle(const IdleEnvironment& env, IdleSink& sink, std::string* why);
std::unique_ptr<IdleSource> OpenExtIdle(const IdleEnvironment& env, IdleSink& sink, std::string* why);
std::unique_ptr<IdleSource> OpenKdeIdle(const IdleEnvironment& env, IdleSink& sink, std::string* why);
std::unique_ptr<IdleSource> OpenX11Idle(const IdleEnvironment& env, IdleSink& sink, std::string* why);

// Every idle source, in the order a session is asked for them; the dummy comes last
// and is only taken by name.
std::span<const IdleBackend> IdleBackends();

struct ChosenSource {
  const IdleBackend* backend = nullptr;
  std::unique_ptr<IdleSource> source;
  std::string why;  // without a source: what each backend lacked, one line each
};
// The first backend the session offers, or the one named (which must then open).
ChosenSource ChooseIdleSource(const IdleEnvironment& env, IdleSink& sink, const std::string& name = {});

}  // namespace dorix::idle
