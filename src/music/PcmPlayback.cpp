/*
 * Runs a decoding loop on a thread of its own. Blocks of up to 2048 frames go from the source to
 * the sink until the frame limit, the end of the sound, a failure or Stop. Other threads reach the
 * sink only under sinkLock_. When the loop ends, the playing thread stores the final count in
 * framesAtEnd_, destroys the sink under the lock and only then calls onEnd, so FramesPlayed keeps
 * answering after the sink is gone.
 */
#include "music/PcmPlayback.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace dorix::music {

namespace {

constexpr size_t kBlockFrames = 2048;

// Windows-style levels to nice values. Raising priority needs privileges; without them
// the thread simply keeps the normal one.
void ApplyPriority(int level) {
  if (level == 0) return;
  // Example: level 15 gives -75, which is clamped to -20, and level -3 gives nice 15.
  const int nice = std::clamp(-level * 5, -20, 19);
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

}  // namespace

PcmPlayback::PcmPlayback(PcmSource& source, std::unique_ptr<PcmSink> sink, Options options)
    : source_(source), sink_(std::move(sink)), options_(std::move(options)) {
  thread_ = std::thread([this] { Run(); });
}

PcmPlayback::~PcmPlayback() {
  Stop();
}

void PcmPlayback::Pause(bool paused) {
  std::lock_guard lock(sinkLock_);
  if (sink_) sink_->Pause(paused);
}

void PcmPlayback::Stop() {
  stopping_ = true;
  {
    std::lock_guard lock(sinkLock_);
    if (sink_) sink_->Abort();
  }
  if (thread_.joinable()) thread_.join();
}

uint64_t PcmPlayback::FramesPlayed() const {
  std::lock_guard lock(sinkLock_);
  return sink_ ? sink_->FramesPlayed() : framesAtEnd_.load();
}

void PcmPlayback::Run() {
  ApplyPriority(options_.priority);
  const size_t channels = static_cast<size_t>(source_.Format().Channels);
  std::vector<int16_t> block(kBlockFrames * channels);
  uint64_t done = 0;
  bool ok = true;
  while (!stopping_) {
    // While the source returns no more than it was asked for, done never passes frameLimit, so the
    // subtraction cannot wrap; with kNoLimit, want is always 2048.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kBlockFrames, options_.frameLimit - done));
    if (want == 0) break;
    const long got = source_.Read(block.data(), want);
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (!sink_->Write(block.data(), static_cast<size_t>(got))) {
      ok = false;
      break;
    }
    done += static_cast<uint64_t>(got);
  }
  // Drain is skipped after Stop, since the sink is already aborted and the rest of the sound need
  // not be heard.
  if (ok && !stopping_) ok = sink_->Drain();
  framesAtEnd_ = sink_->FramesPlayed();
  {
    std::lock_guard lock(sinkLock_);
    sink_.reset();
  }
  finished_ = true;
  if (!stopping_ && options_.onEnd) options_.onEnd(ok);
}

}  // namespace dorix::music
