/*
 * Plays one file through a PcmPlayback fed by a source opened for the chosen device kind, and
 * reopens the source when a play that reached the end is played again. Each play gets a fresh
 * atomic flag, so its end is reported once, whether the playback ends by itself or is stopped. The
 * report is a task posted to the main thread that reaches the player through a weak pointer to
 * self_ and does nothing once the player is gone.
 */
#include "music/MediaPlayer.h"

#include "music/AudioOutput.h"
#include "music/MainThread.h"
#include "music/WavSource.h"

namespace dorix::music {

// self_ holds a pointer to this player; the weak copies in posted tasks expire when the player is
// destroyed.
MediaPlayer::MediaPlayer() : self_(std::make_shared<MediaPlayer*>(this)) {}

MediaPlayer::~MediaPlayer() = default;

std::unique_ptr<PcmSource> MediaPlayer::OpenSource() const {
  if (FileName.empty()) throw MediaPlayerError("Cannot play: no file name was given");
  try {
    switch (Device) {
      case MediaDevice::WaveAudio:
        return OpenWaveFile(FileName);
      case MediaDevice::Sequencer:
        return OpenMidiFile(FileName, SoundFont, MidiTimeCapMs);
      case MediaDevice::None:
        break;
    }
  } catch (const std::runtime_error& e) {
    // Decoder errors are rethrown as MediaPlayerError with the same message.
    throw MediaPlayerError(e.what());
  }
  throw MediaPlayerError("Cannot play " + FileName + ": no media device was chosen for it");
}

void MediaPlayer::Open() {
  Close();
  source_ = OpenSource();
}

void MediaPlayer::Play() {
  if (!source_) throw MediaPlayerError("Cannot play: no media file is open");
  if (playback_ && !playback_->Finished()) return;
  // A finished playback has read its source to the end, so the source is reopened to play from the
  // start.
  if (playback_) {
    playback_.reset();
    source_ = OpenSource();
  }
  std::string error;
  std::unique_ptr<PcmSink> sink = AudioOutput().open(source_->Format(), &error);
  if (!sink) throw MediaPlayerError("Cannot play " + FileName + ": " + error);
  // A new flag for each play, so a late end notice from the old play cannot use up this play's
  // single notice.
  notified_ = std::make_shared<std::atomic<bool>>(false);
  PcmPlayback::Options options;
  options.onEnd = [self = std::weak_ptr(self_), notified = notified_](bool) { PostNotify(self, notified); };
  playback_ = std::make_unique<PcmPlayback>(*source_, std::move(sink), std::move(options));
}

void MediaPlayer::Stop() {
  if (!playback_ || playback_->Finished()) return;
  playback_->Stop();
  playback_.reset();
  // Stop reports the end itself because the stopped playback will not; the shared flag stops a
  // racing onEnd from reporting it a second time.
  PostNotify(self_, notified_);
}

void MediaPlayer::Close() {
  Stop();
  playback_.reset();
  source_.reset();
}

MciPlayerMode MediaPlayer::Mode() const {
  if (!source_) return MciPlayerMode::mpNotReady;
  return playback_ && !playback_->Finished() ? MciPlayerMode::mpPlaying : MciPlayerMode::mpStopped;
}

// Runs on the main thread or on the playing thread.
void MediaPlayer::PostNotify(std::weak_ptr<MediaPlayer*> self,
                             const std::shared_ptr<std::atomic<bool>>& notified) {
  // exchange returns the earlier value, so only the first caller posts.
  if (notified->exchange(true)) return;
  MainThread().post([self = std::move(self)] {
    if (auto player = self.lock())
      if ((*player)->OnNotify) (*player)->OnNotify();
  });
}

}  // namespace dorix::music
