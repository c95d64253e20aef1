/*
 * Writes decoded frames straight to a file with no header. OpenPcmFile opens the file for binary
 * writing and wraps it in a sink that counts the frames it writes. Pause and abort are atomic
 * flags that another thread may set while Write waits in a short sleep loop. The sink closes the
 * file when it is destroyed.
 */
#include "music/PcmFileSink.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Clock.h"

namespace dorix::mpeg {

namespace {

class PcmFileSink final : public music::PcmSink {
 public:
  PcmFileSink(std::FILE* file, size_t frameBytes) : file_(file), frameBytes_(frameBytes) {}
  ~PcmFileSink() override { std::fclose(file_); }

  bool Write(const int16_t* samples, size_t frames) override {
    while (paused_ && !aborted_) platform::SleepMs(5);
    if (aborted_) return false;
    // A short write fails the whole call and leaves written_ unchanged, so FramesPlayed counts
    // only blocks that were written in full.
    if (std::fwrite(samples, frameBytes_, frames, file_) != frames) return false;
    written_ += frames;
    return true;
  }

  bool Drain() override { return !aborted_ && std::fflush(file_) == 0; }
  uint64_t FramesPlayed() const override { return written_; }
  void Pause(bool paused) override { paused_ = paused; }
  void Abort() override { aborted_ = true; }

 private:
  std::FILE* file_;
  const size_t frameBytes_;
  std::atomic<uint64_t> written_{0};
  std::atomic<bool> paused_{false};
  std::atomic<bool> aborted_{false};
};

}  // namespace

std::unique_ptr<music::PcmSink> OpenPcmFile(const std::string& path, const music::PcmFormat& format,
                                            std::string* error) {
  // An empty path skips fopen, so the error names the missing file rather than a stale errno
  // value.
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "wbe");
  if (!file) {
    if (error) *error = path.empty() ? "no output file named" : std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<PcmFileSink>(file, format.FrameBytes());
}

}  // namespace dorix::mpeg
