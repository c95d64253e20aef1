#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "music/MidiSource.h"
#include "music/PcmFormat.h"
#include "music/PcmPlayback.h"
#include "platform/CarriedRuntime.h"

namespace dorix::music {

class MediaPlayerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class MciPlayerMode { mpNotReady, mpStopped, mpPlaying };

// The device that plays a file, as MCI's device types name them. The caller knows the
// kind of its file (the media-kinds table says which device plays it); the player
// never guesses from the name.
enum class MediaDevice { None, WaveAudio, Sequencer };

// Longest a MIDI file plays: a song whose last event lies days away ends here.
inline constexpr uint32_t kMidiTimeCapMs = 15 * 60 * 1000;

// Plays one wave or MIDI file at a time on the device its caller chose (WaveAudio:
// libsndfile; Sequencer: FluidSynth), through the desktop's audio output.
// Main thread only. Every play reports its end exactly once through OnNotify, posted to
// the main thread: when the sound has played out, when it failed, and when Stop or
// Close cut it short.
class MediaPlayer {
 public:
  MediaPlayer();
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  std::string FileName;
  MediaDevice Device = MediaDevice::None;
  std::function<void()> OnNotify;
  std::string SoundFont = platform::carried::SoundFontPath(kDefaultSoundFont);
  uint32_t MidiTimeCapMs = kMidiTimeCapMs;

  // Opens FileName on Device, closing what was open; throws MediaPlayerError with the
  // reason (also when no device was chosen).
  // Reads headers only; the audio device opens with Play.
  void Open();
  // Plays from where the last play stopped, or from the start after the end. Nothing
  // while playing. Throws MediaPlayerError when nothing is open or the audio output
  // refuses.
  void Play();
  void Stop();
  void Close();
  MciPlayerMode Mode() const;

 private:
  std::unique_ptr<PcmSource> OpenSource() const;
  static void PostNotify(std::weak_ptr<MediaPlayer*> self,
                         const std::shared_ptr<std::atomic<bool>>& notified);

  // Notices posted to the main thread find the player through this, or find it gone.
  std::shared_ptr<MediaPlayer*> self_;
  std::unique_ptr<PcmSource> source_;
  std::shared_ptr<std::atomic<bool>> notified_;
  // Declared last: its thread is stopped before anything it reads goes away.
  std::unique_ptr<PcmPlayback> playback_;
};

}  // namespace dorix::music
