#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "effects/ThreadPriority.h"

namespace dorix {

// The fields of a surface that its worker reads without a lock. Each is written only
// on the main thread, and a value seen one frame late does no harm.
struct AnimationFlags {
  std::atomic<bool> manual{false};
  std::atomic<bool> stopping{false};
  std::atomic<bool> reverse{false};
  std::atomic<uint8_t> progress{0};
  std::atomic<uint16_t> delay{30};
};

// The clock of a transition on a thread of its own. It renders nothing: for each
// frame it has the main thread run step and waits for it, then sleeps for what is
// left of the frame's delay. When the run is over (end of the progress range, manual
// mode, a stop, or Terminate) the main thread runs completion, and the worker ends.
//
// Calls to the main thread go through a mailbox: the worker leaves its call there,
// asks wake to have the main thread call ServePending soon (wake must be safe to
// call from any thread), and waits. A main thread waiting for the worker (WaitFor)
// answers those calls itself, so the two never wait on each other.
class AnimateThread {
 public:
  // step and completion are told which worker calls, so that a surface can tell a
  // worker it has already let go of from its current one.
  using Call = std::function<void(const AnimateThread& caller)>;
  AnimateThread(const AnimationFlags& flags, Call step, Call completion, std::function<void()> wake,
                AnimationPriority priority);
  // Terminates and waits (serving the pending calls) if the run is not over yet.
  ~AnimateThread();
  AnimateThread(const AnimateThread&) = delete;
  AnimateThread& operator=(const AnimateThread&) = delete;

  void Terminate() { terminated_.store(true); }
  bool Terminated() const { return terminated_.load(); }

  // Main thread: runs the worker's waiting call, if there is one. True when it ran one.
  bool ServePending();
  // Main thread: waits until the run and its completion are over, serving the
  // worker's calls meanwhile. Must not be called from inside one of those calls.
  void WaitFor();
  // True while the main thread is inside one of this worker's calls.
  bool InService() const { return inService_; }
  // The run and its completion are over; the thread can be joined at once.
  bool Finished() const;

 private:
  void Run(AnimationPriority priority);
  void Synchronize(const Call& call);

  const AnimationFlags& flags_;
  Call step_;
  Call completion_;
  std::function<void()> wake_;
  std::atomic<bool> terminated_{false};

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  const Call* pending_ = nullptr;
  bool answered_ = false;
  bool finished_ = false;
  bool inService_ = false;  // main thread only

  std::thread thread_;
};

}  // namespace dorix
