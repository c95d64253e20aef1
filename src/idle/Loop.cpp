/*
 * Wraps one sd-event loop and implements Timers on it. Each After allocates a Pending that owns
 * the callback and its one-shot time source, stored under a fresh id in pending_. The entry leaves
 * pending_ when it fires or is cancelled, so Cancel ignores an id that is spent or unknown.
 */
#include "idle/Loop.h"

#include <systemd/sd-event.h>
#include <time.h>

namespace dorix::idle {

namespace {

// Timers may fire this late, so that the kernel can wake us once for several.
constexpr uint64_t kAccuracyUsec = 10 * 1000;

}  // namespace

Loop::Loop() {
  if (sd_event_new(&event_) < 0) event_ = nullptr;
}

Loop::~Loop() {
  for (auto& [id, p] : pending_) sd_event_source_unref(p->source);
  pending_.clear();
  sd_event_unref(event_);
}

int Loop::Run() {
  return sd_event_loop(event_);
}

void Loop::Exit(int code) {
  sd_event_exit(event_, code);
}

uint64_t Loop::NowMs() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

Timers::Id Loop::After(uint64_t ms, std::function<void()> fire) {
  auto p = std::make_unique<Pending>();
  p->loop = this;
  p->id = next_++;
  p->fire = std::move(fire);
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Now in microseconds, because sd_event_add_time takes an absolute CLOCK_MONOTONIC time in usec;
  // e.g. 250 ms asked at 10 s gives 10 250 000.
  const uint64_t now = static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
  if (sd_event_add_time(event_, &p->source, CLOCK_MONOTONIC, now + ms * 1000, kAccuracyUsec, &Loop::Fired,
                        p.get()) < 0)
    return 0;
  const Id id = p->id;
  pending_.emplace(id, std::move(p));
  return id;
}

void Loop::Cancel(Id id) {
  const auto it = pending_.find(id);
  if (it == pending_.end()) return;
  sd_event_source_unref(it->second->source);
  pending_.erase(it);
}

int Loop::Fired(sd_event_source*, uint64_t, void* userdata) {
  auto* p = static_cast<Pending*>(userdata);
  Loop* loop = p->loop;
  const auto it = loop->pending_.find(p->id);
  if (it == loop->pending_.end()) return 0;
  // The callback is moved out and the entry erased before fire runs, so fire may call After, or
  // Cancel its own id (which is then a no-op).
  std::function<void()> fire = std::move(p->fire);
  sd_event_source_unref(p->source);
  loop->pending_.erase(it);
  fire();
  return 0;
}

}  // namespace dorix::idle
