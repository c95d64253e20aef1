/*
 * Opens a sound file through libsndfile and hands it out as interleaved 16-bit frames at the
 * file's own rate and channel count. OpenWaveFile checks the header against fixed limits before
 * wrapping the handle. The source owns the handle and closes it when destroyed.
 */
#include "music/WavSource.h"

#include <sndfile.h>

#include <stdexcept>

namespace dorix::music {

namespace {

constexpr int kMaxChannels = 8;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

class WavSource final : public PcmSource {
 public:
  WavSource(SNDFILE* file, const SF_INFO& info) : file_(file), format_{info.samplerate, info.channels} {}
  ~WavSource() override { sf_close(file_); }
  PcmFormat Format() const override { return format_; }

  // libsndfile stops at the end of the file even when the header promises more data.
  long Read(int16_t* out, size_t frames) override {
    // sf_readf_short converts whatever sample type the file holds to 16-bit.
    const sf_count_t got = sf_readf_short(file_, out, static_cast<sf_count_t>(frames));
    if (got > 0) return static_cast<long>(got);
    // Zero frames with no error recorded is the end of the sound; a recorded error gives -1.
    return sf_error(file_) == SF_ERR_NO_ERROR ? 0 : -1;
  }

 private:
  SNDFILE* file_;
  PcmFormat format_;
};

}  // namespace

std::unique_ptr<PcmSource> OpenWaveFile(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  // sf_strerror(nullptr) reports why the last open failed.
  if (!file) throw std::runtime_error("Cannot play " + path + ": " + sf_strerror(nullptr));
  if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < kMinRate ||
      info.samplerate > kMaxRate) {
    // The handle is closed here because no source takes ownership of it on this path.
    sf_close(file);
    throw std::runtime_error("Cannot play " + path + ": unsupported sample rate or channel count");
  }
  return std::make_unique<WavSource>(file, info);
}

}  // namespace dorix::music
