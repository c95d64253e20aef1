#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "music/PcmFormat.h"

namespace dorix::music {

// Plays a source into a sink on a thread of its own, from the source's current place
// until its end or frameLimit frames. The sink is closed as soon as the play ends, as
// some audio drivers allow one open device only. When the sound has been played out
// (playedOut true) or the source or the sink failed (false), onEnd runs once on the
// playing thread, after the sink has closed; a play ended by Stop or the destructor
// reports nothing.
class PcmPlayback {
 public:
  static constexpr uint64_t kNoLimit = UINT64_MAX;
  struct Options {
    uint64_t frameLimit = kNoLimit;
    int priority = 0;  // thread priority level, -15 (idle) .. 15 (time critical)
    std::function<void(bool playedOut)> onEnd;
  };

  // source must outlive the playback.
  PcmPlayback(PcmSource& source, std::unique_ptr<PcmSink> sink, Options options);
  ~PcmPlayback();
  PcmPlayback(const PcmPlayback&) = delete;
  PcmPlayback& operator=(const PcmPlayback&) = delete;

  void Pause(bool paused);
  // Ends the play and waits for its thread.
  void Stop();
  bool Finished() const { return finished_.load(); }
  uint64_t FramesPlayed() const;

 private:
  void Run();

  PcmSource& source_;
  // Written only by the playing thread; others take the lock to reach it.
  std::unique_ptr<PcmSink> sink_;
  mutable std::mutex sinkLock_;
  std::atomic<uint64_t> framesAtEnd_{0};
  Options options_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace dorix::music
