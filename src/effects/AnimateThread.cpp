/*
 * Runs an animation clock on a worker thread that hands each step, and finally the completion, to
 * the main thread through a one-slot mailbox guarded by mutex_ and changed_. The worker posts
 * pending_ and blocks until answered_. The main thread serves it through ServePending, and
 * finished_ records that the completion has run.
 */
#include "effects/AnimateThread.h"

#include "effects/Stepping.h"
#include "platform/Clock.h"

namespace dorix {

AnimateThread::AnimateThread(const AnimationFlags& flags, Call step, Call completion,
                             std::function<void()> wake, AnimationPriority priority)
    : flags_(flags), step_(std::move(step)), completion_(std::move(completion)), wake_(std::move(wake)) {
  // Started in the body, after every member that Run reads has been initialised.
  thread_ = std::thread([this, priority] { Run(priority); });
}

AnimateThread::~AnimateThread() {
  if (!Finished()) {
    Terminate();
    WaitFor();
  }
  if (thread_.joinable()) thread_.join();
}

void AnimateThread::Run(AnimationPriority priority) {
  SetCurrentThreadPriority(priority);
  while (!terminated_.load() && !flags_.manual.load() && !flags_.stopping.load()) {
    const uint32_t t0 = platform::TickCount();
    Synchronize(step_);
    // Unsigned difference: right across the wrap of the 32-bit clock.
    const uint32_t elapsed = platform::TickCount() - t0;
    if (RunIsDone(flags_.progress.load(), flags_.reverse.load())) {
      terminated_.store(true);
    } else {
      const uint32_t delay = flags_.delay.load();
      // Example: with delay 30, a step taking 12 ms is followed by an 18 ms sleep; a step taking
      // 40 ms gets no sleep.
      if (elapsed < delay) platform::SleepMs(delay - elapsed);
    }
  }
  // The completion runs on every exit from the loop: through Terminate, the flags, the end of the
  // range or a failed step.
  Synchronize(completion_);
  std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

void AnimateThread::Synchronize(const Call& call) {
  {
    std::lock_guard lock(mutex_);
    pending_ = &call;
    answered_ = false;
    changed_.notify_all();
  }
  // Called without holding mutex_, so it cannot block against a main thread taking that lock in
  // ServePending.
  wake_();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return answered_; });
}

bool AnimateThread::ServePending() {
  const Call* call;
  {
    std::lock_guard lock(mutex_);
    if (!pending_) return false;
    call = pending_;
    pending_ = nullptr;  // taken: a nested ServePending must not run it again
  }
  inService_ = true;
  try {
    (*call)(*this);
  } catch (...) {
    // The worker has nobody to hand an error to; a frame that failed ends the run.
    terminated_.store(true);
  }
  inService_ = false;
  std::lock_guard lock(mutex_);
  answered_ = true;
  changed_.notify_all();
  return true;
}

void AnimateThread::WaitFor() {
  // Inside a served call the worker is blocked on that very call, so waiting here would never end.
  if (inService_) return;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return finished_ || pending_ != nullptr; });
      if (finished_) return;
    }
    ServePending();
  }
}

bool AnimateThread::Finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

}  // namespace dorix
