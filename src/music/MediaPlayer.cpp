#include "music/MediaPlayer.h"

#include "music/AudioOutput.h"
#include "music/MainThread.h"
#include "music/WavSource.h"

namespace dorix::platform {

TMediaPlayer::TMediaPlayer() : self_(std::make_shared<TMediaPlayer*>(this)) {}

TMediaPlayer::~TMediaPlayer() = default;

std::unique_ptr<PcmSource> TMediaPlayer::OpenSource() const {
  if (FileName.empty()) throw TMediaPlayerError("Cannot play: no file name was given");
  try {
    switch (Device) {
      case TMediaDevice::WaveAudio:
        return OpenWaveFile(FileName);
      case TMediaDevice::Sequencer:
        return OpenMidiFile(FileName, SoundFont, MidiTimeCapMs);
      case TMediaDevice::None:
        break;
    }
  } catch (const std::runtime_error& e) {
    throw TMediaPlayerError(e.what());
  }
  throw TMediaPlayerError("Cannot play " + FileName + ": no media device was chosen for it");
}

void TMediaPlayer::Open() {
  Close();
  source_ = OpenSource();
}

void TMediaPlayer::Play() {
  if (!source_) throw TMediaPlayerError("Cannot play: no media file is open");
  if (playback_ && !playback_->Finished()) return;
  if (playback_) {
    playback_.reset();
    source_ = OpenSource();
  }
  std::string error;
  std::unique_ptr<PcmSink> sink = AudioOutput().open(source_->Format(), &error);
  if (!sink) throw TMediaPlayerError("Cannot play " + FileName + ": " + error);
  notified_ = std::make_shared<std::atomic<bool>>(false);
  PcmPlayback::Options options;
  options.onEnd = [self = std::weak_ptr(self_), notified = notified_](bool) { PostNotify(self, notified); };
  playback_ = std::make_unique<PcmPlayback>(*source_, std::move(sink), std::move(options));
}

void TMediaPlayer::Stop() {
  if (!playback_ || playback_->Finished()) return;
  playback_->Stop();
  playback_.reset();
  PostNotify(self_, notified_);
}

void TMediaPlayer::Close() {
  Stop();
  playback_.reset();
  source_.reset();
}

TMPModes TMediaPlayer::Mode() const {
  if (!source_) return TMPModes::mpNotReady;
  return playback_ && !playback_->Finished() ? TMPModes::mpPlaying : TMPModes::mpStopped;
}

// Runs on the main thread or on the playing thread.
void TMediaPlayer::PostNotify(std::weak_ptr<TMediaPlayer*> self,
                              const std::shared_ptr<std::atomic<bool>>& notified) {
  if (notified->exchange(true)) return;
  MainThread().post([self = std::move(self)] {
    if (auto player = self.lock())
      if ((*player)->OnNotify) (*player)->OnNotify();
  });
}

}  // namespace dorix::platform
