// Sound output through SDL2's audio queue. The playing thread queues decoded blocks and
// waits while about a fifth of a second is still waiting, so pausing and stopping take
// effect at once and positions stay close to what is heard.
#include <SDL.h>

#include <atomic>
#include <mutex>

#include "music/AudioOutput.h"
#include "platform/Clock.h"

namespace dorix::music {

namespace {

constexpr uint32_t kPollMs = 5;
constexpr int kQueuedMs = 200;

class SdlSink final : public PcmSink {
 public:
  SdlSink(SDL_AudioDeviceID device, const PcmFormat& format, int deviceFrames)
      : device_(device),
        frameBytes_(format.FrameBytes()),
        queueLimit_(static_cast<uint32_t>(format.Rate) * kQueuedMs / 1000 * frameBytes_),
        lastBufferMs_(static_cast<uint32_t>(deviceFrames * 1000LL / format.Rate) + 1) {}
  ~SdlSink() override { SDL_CloseAudioDevice(device_); }

  bool Write(const int16_t* samples, size_t frames) override {
    while (SDL_GetQueuedAudioSize(device_) > queueLimit_)
      if (!Wait()) return false;
    std::lock_guard lock(count_);
    if (SDL_QueueAudio(device_, samples, static_cast<Uint32>(frames * frameBytes_)) != 0) return false;
    written_ += frames;
    return true;
  }

  bool Drain() override {
    while (SDL_GetQueuedAudioSize(device_) > 0)
      if (!Wait()) return false;
    // The queue is empty once the device has taken its last buffer, not when it has played it.
    for (uint32_t waited = 0; waited < lastBufferMs_; waited += kPollMs)
      if (!Wait()) return false;
    return true;
  }

  uint64_t FramesPlayed() const override {
    std::lock_guard lock(count_);
    const uint64_t queued = SDL_GetQueuedAudioSize(device_) / frameBytes_;
    return written_ > queued ? written_ - queued : 0;
  }

  void Pause(bool paused) override { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }
  void Abort() override { aborted_ = true; }

 private:
  // False once aborted or once the device is gone (unplugged, sound server ended).
  bool Wait() {
    if (aborted_ || SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) return false;
    platform::SleepMs(kPollMs);
    return !aborted_;
  }

  const SDL_AudioDeviceID device_;
  const size_t frameBytes_;
  const uint32_t queueLimit_;
  const uint32_t lastBufferMs_;
  mutable std::mutex count_;
  uint64_t written_ = 0;
  std::atomic<bool> aborted_{false};
};

std::unique_ptr<PcmSink> OpenSdl(const PcmFormat& format, std::string* error) {
  SDL_AudioSpec want{};
  want.freq = format.Rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(format.Channels);
  want.samples = 1024;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device really plays.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    if (error) *error = std::string("cannot open the audio device: ") + SDL_GetError();
    return nullptr;
  }
  auto sink = std::make_unique<SdlSink>(device, format, have.samples);
  SDL_PauseAudioDevice(device, 0);
  return sink;
}

const AudioOutputBackend kSdl{"sdl", OpenSdl};

}  // namespace

const AudioOutputBackend* SdlAudioOutput() {
  static const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  return started ? &kSdl : nullptr;
}

}  // namespace dorix::music
