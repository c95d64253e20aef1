#pragma once

// The show's music as one sound track for a video: the checked music in its order
// (or shuffled by the seed), each file decoded by the program's own decoders (MPEG
// audio by libmpg123, wave by libsndfile, MIDI by FluidSynth), joined end to end,
// started again when the list runs out, cut at the video's end and faded out over
// its last two seconds. Files that cannot be played are left out and reported.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "music/MusicPlaylist.h"
#include "runtime/Settings.h"

namespace dorix {

namespace music {
class PcmSource;
}
class SoundResampler;

inline constexpr int kMusicFadeMs = 2000;

class MusicTrack {
 public:
  // rate: samples a second of the track (stereo); totalFrames: its length in frames.
  MusicTrack(const SaverSetting& setting, uint64_t seed, int rate, int64_t totalFrames);
  ~MusicTrack();
  MusicTrack(const MusicTrack&) = delete;
  MusicTrack& operator=(const MusicTrack&) = delete;

  // Whether the show plays music at all (the playing files are found as it goes).
  bool HasMusic() const { return !files_.empty(); }
  // Fills interleaved stereo floats; returns the frames written, fewer only at the
  // end of the track. Silence where no file could be played.
  size_t Read(float* out, size_t frames);

  // Files left out, with the reason: each once, however often the loop came back to it.
  const std::vector<std::string>& Failures() const { return failures_; }
  // The files played so far, in order.
  const std::vector<std::string>& Played() const { return played_; }

 private:
  bool OpenNext();
  size_t Decode(float* out, size_t frames);
  void CloseSource();
  // A file that could not be played: counted, and reported the first time.
  void Fail(const std::string& name, const std::string& why);

  // The playlist's own rules pick the files; a route records where each would play.
  struct Routes final : MusicPlayers {
    std::string file;
    void PlayMP3File(const std::string& name) override { file = name; }
    void PlayMCIFile(const std::string& name) override { file = name; }
    void StopMP3() override {}
    void StopMCI() override {}
  };

  std::vector<std::string> files_;
  Routes routes_;
  MusicPlaylist playlist_{routes_};
  int rate_;
  int64_t totalFrames_;
  int64_t position_ = 0;
  int failuresInARow_ = 0;
  bool exhausted_ = false;

  std::unique_ptr<music::PcmSource> source_;
  std::unique_ptr<SoundResampler> resampler_;
  int sourceChannels_ = 0;
  bool sourceEnded_ = false;
  int64_t sourceFrames_ = 0;
  std::string sourceName_;
  std::vector<int16_t> in_;
  std::vector<std::string> failures_;
  std::set<std::string> failed_;
  std::vector<std::string> played_;
};

}  // namespace dorix
