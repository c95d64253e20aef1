/*
 * Runs tasks and repeating timers on a main-thread backend chosen for the whole process,
 * defaulting to a manual backend that only queues them. The manual backend keeps its task queue,
 * timer map and id counter under one mutex, and nothing runs until RunManualMainThread drains the
 * queue and then advances the timers. Each MainThreadTimer stays bound to the backend that was
 * chosen when it was made and passes its handle through that backend's create, set and destroy
 * calls.
 */
#include "music/MainThread.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace dorix::music {

namespace {

// An interval of 0 means stopped; elapsed counts milliseconds since the last tick or the last set.
struct ManualTimer {
  MainThreadTask tick;
  uint32_t interval = 0;
  uint32_t elapsed = 0;
};

std::mutex manualLock;
std::deque<MainThreadTask> manualTasks;
// Held by shared_ptr so that a tick can keep running after its map entry is erased.
std::map<uint64_t, std::shared_ptr<ManualTimer>> manualTimers;
// Ids start at 1, so a handle is never a null pointer.
uint64_t nextTimerId = 1;

void ManualPost(MainThreadTask task) {
  std::lock_guard lock(manualLock);
  manualTasks.push_back(std::move(task));
}

void* ManualCreate(MainThreadTask tick) {
  std::lock_guard lock(manualLock);
  const uint64_t id = nextTimerId++;
  manualTimers[id] = std::make_shared<ManualTimer>(ManualTimer{std::move(tick)});
  // The handle is the id cast to a pointer; set and destroy ignore an id that is not in the map.
  return reinterpret_cast<void*>(id);
}

void ManualSet(void* timer, uint32_t intervalMs) {
  std::lock_guard lock(manualLock);
  auto it = manualTimers.find(reinterpret_cast<uint64_t>(timer));
  if (it == manualTimers.end()) return;
  it->second->interval = intervalMs;
  // Resetting elapsed makes a restarted timer wait a full interval.
  it->second->elapsed = 0;
}

void ManualDestroy(void* timer) {
  std::lock_guard lock(manualLock);
  manualTimers.erase(reinterpret_cast<uint64_t>(timer));
}

const MainThreadBackend kManual{"manual", ManualPost, ManualCreate, ManualSet, ManualDestroy};
std::atomic<const MainThreadBackend*> chosen{&kManual};

}  // namespace

void RunMainThreadTask(const MainThreadTask& task) {
  try {
    task();
  } catch (...) {
    // Posted by the playing thread, the task has no caller to report to; a failing one
    // must not end the event loop it runs on.
  }
}

const MainThreadBackend& MainThread() {
  return *chosen.load();
}
const MainThreadBackend& ManualMainThread() {
  return kManual;
}
void UseMainThread(const MainThreadBackend* backend) {
  // Passing null returns to the manual backend.
  chosen.store(backend ? backend : &kManual);
}

void RunManualMainThread(uint32_t elapsedMs) {
  for (;;) {
    // Tasks are popped one at a time and run with the lock released, so a task may post more and
    // those also run in this call.
    MainThreadTask task;
    {
      std::lock_guard lock(manualLock);
      if (manualTasks.empty()) break;
      task = std::move(manualTasks.front());
      manualTasks.pop_front();
    }
    RunMainThreadTask(task);
  }
  // Due ids are collected under the lock, and their ticks run only after it is released.
  std::vector<uint64_t> due;
  {
    std::lock_guard lock(manualLock);
    for (auto& [id, timer] : manualTimers) {
      if (timer->interval == 0) continue;
      timer->elapsed += elapsedMs;
      // Example: interval 100, elapsed 60, elapsedMs 50 gives 110, so the timer ticks and elapsed
      // returns to 0 with the extra 10 dropped. A timer ticks at most once per call, however many
      // intervals have passed.
      if (timer->elapsed >= timer->interval) {
        timer->elapsed = 0;
        due.push_back(id);
      }
    }
  }
  // A tick may start, stop or destroy any timer, its own included.
  for (uint64_t id : due) {
    std::shared_ptr<ManualTimer> timer;
    {
      std::lock_guard lock(manualLock);
      auto it = manualTimers.find(id);
      // An earlier tick in this loop may have destroyed or stopped this timer.
      if (it == manualTimers.end() || it->second->interval == 0) continue;
      timer = it->second;
    }
    // The local shared_ptr keeps the tick alive even if the tick destroys its own timer.
    RunMainThreadTask(timer->tick);
  }
}

MainThreadTimer::MainThreadTimer(MainThreadTask tick)
    : backend_(MainThread()), handle_(backend_.createTimer(std::move(tick))) {}

MainThreadTimer::~MainThreadTimer() {
  // The handle goes back to the backend that created it, even if UseMainThread has chosen another
  // since.
  backend_.destroyTimer(handle_);
}

void MainThreadTimer::Start(uint32_t intervalMs) {
  interval_ = intervalMs;
  backend_.setTimer(handle_, intervalMs);
}

}  // namespace dorix::music
