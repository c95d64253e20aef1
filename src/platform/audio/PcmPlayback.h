#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/audio/PcmFormat.h"

namespace dorix::platform {

// Plays a source into a sink on a thread of its own, from the source's current place
// until its end or frameLimit frames. When the sound has been played out
// (played_out true) or the source or the sink failed (false), onEnd runs once on the
// playing thread; a play ended by Stop or the destructor reports nothing.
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
  std::unique_ptr<PcmSink> sink_;
  Options options_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace dorix::platform
