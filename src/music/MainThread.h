#pragma once

#include <cstdint>
#include <functional>

namespace dorix::music {

using MainThreadTask = std::function<void()>;

// The main thread's event loop as the players need it: end-of-track notices that a
// playing thread posts, and the repeating timers that poll a player. Exceptions that
// escape a task or a tick are dropped, never thrown into the loop.
struct MainThreadBackend {
  const char* name;
  // Runs task later on the main thread; any thread may post.
  void (*post)(MainThreadTask task);
  void* (*createTimer)(MainThreadTask tick);
  void (*setTimer)(void* timer, uint32_t intervalMs);  // 0 stops it
  void (*destroyTimer)(void* timer);
};

// The manual backend until another is chosen: nothing runs until RunManualMainThread.
// The Qt event loop (QtMainThread.h) is chosen by the part of the program that owns the
// players.
const MainThreadBackend& MainThread();
const MainThreadBackend& ManualMainThread();
void UseMainThread(const MainThreadBackend* backend);  // nullptr: the manual backend

// How a backend runs a task or a tick: an exception that escapes it is dropped.
void RunMainThreadTask(const MainThreadTask& task);

// On the manual backend: runs the posted tasks (also those they post), then lets
// elapsedMs pass, ticking once every running timer whose interval has gone by.
void RunManualMainThread(uint32_t elapsedMs = 0);

// A repeating timer of the backend chosen when it was made; stopped until given an
// interval, destroyed with its owner.
class MainThreadTimer {
 public:
  explicit MainThreadTimer(MainThreadTask tick);
  ~MainThreadTimer();
  MainThreadTimer(const MainThreadTimer&) = delete;
  MainThreadTimer& operator=(const MainThreadTimer&) = delete;

  void Start(uint32_t intervalMs);  // 0 stops
  void Stop() { Start(0); }
  bool Running() const { return interval_ != 0; }
  uint32_t Interval() const { return interval_; }

 private:
  const MainThreadBackend& backend_;
  void* handle_;
  uint32_t interval_ = 0;
};

}  // namespace dorix::music
