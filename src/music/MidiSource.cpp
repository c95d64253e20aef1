/*
 * Turns a standard MIDI file into 44.1 kHz interleaved stereo PCM with FluidSynth. OpenMidiFile
 * reads the whole file into memory, up to 16 MiB, checks its header and the SoundFont, and wraps
 * the bytes in a MidiSource. The settings, synthesizer and player are created on the first Read.
 * Each Read counts the frames it renders against the cap and, once the song is over, against a
 * two-second fade budget.
 */
#include "music/MidiSource.h"

#include <fluidsynth.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace dorix::music {

namespace {

constexpr int kRate = 44100;
// The fade budget: two seconds of frames, 88200.
constexpr uint64_t kFadeFrames = 2 * kRate;
constexpr std::streamsize kMaxFileBytes = 16 << 20;

void SilenceFluidSynth() {
  static std::once_flag once;
  // FluidSynth's log handler is cleared for every level, once per process.
  std::call_once(once, [] {
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
      fluid_set_log_function(level, nullptr, nullptr);
  });
}

class MidiSource final : public PcmSource {
 public:
  MidiSource(std::vector<char> song, std::string soundFont, uint32_t capMs)
      : song_(std::move(song)),
        soundFont_(std::move(soundFont)),
        capFrames_(static_cast<uint64_t>(capMs) * kRate / 1000) {}

  ~MidiSource() override {
    if (player_) delete_fluid_player(player_);
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
  }

  PcmFormat Format() const override { return {kRate, 2}; }

  long Read(int16_t* out, size_t frames) override {
    // A failed Start reports an error; the destructor frees whatever Start did create.
    if (!player_ && !Start()) return -1;
    if (SongOver()) {
      // Released notes ring on for a moment; held ones are cut after the fade limit.
      if (fadeLeft_ == 0 || fluid_synth_get_active_voice_count(synth_) == 0) return 0;
      // Example: 1024 frames asked with 500 of the budget left renders 500, and the next Read
      // returns 0.
      frames = static_cast<size_t>(std::min<uint64_t>(frames, fadeLeft_));
      fadeLeft_ -= frames;
    }
    // The cap applies during the fade too, so rendering never goes past capFrames_ in total.
    frames = static_cast<size_t>(std::min<uint64_t>(frames, capFrames_ - rendered_));
    if (frames == 0) return 0;
    // The left channel goes to out at offset 0 and the right at offset 1, each with stride 2,
    // which interleaves them.
    if (fluid_synth_write_s16(synth_, static_cast<int>(frames), out, 0, 2, out, 1, 2) != FLUID_OK) return -1;
    rendered_ += frames;
    return static_cast<long>(frames);
  }

 private:
  bool Start() {
    settings_ = new_fluid_settings();
    if (!settings_) return false;
    fluid_settings_setnum(settings_, "synth.sample-rate", kRate);
    // The player must follow the samples we render, not the wall clock.
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    fluid_settings_setint(settings_, "synth.lock-memory", 0);
    synth_ = new_fluid_synth(settings_);
    // The last argument to sfload makes the new font's presets the ones used.
    if (!synth_ || fluid_synth_sfload(synth_, soundFont_.c_str(), 1) == FLUID_FAILED) return false;
    player_ = new_fluid_player(synth_);
    return player_ && fluid_player_add_mem(player_, song_.data(), song_.size()) == FLUID_OK &&
           fluid_player_play(player_) == FLUID_OK;
  }

  // Every event has been sent. The player itself says so only seconds later.
  bool SongOver() const {
    // Checked only after the first render, so that the player's status from before it has started
    // is not taken as the end.
    return rendered_ > 0 && (fluid_player_get_status(player_) == FLUID_PLAYER_DONE ||
                             fluid_player_get_current_tick(player_) >= fluid_player_get_total_ticks(player_));
  }

  const std::vector<char> song_;
  const std::string soundFont_;
  const uint64_t capFrames_;
  uint64_t rendered_ = 0;
  uint64_t fadeLeft_ = kFadeFrames;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
};

}  // namespace

std::unique_ptr<PcmSource> OpenMidiFile(const std::string& path, const std::string& soundFont,
                                        uint32_t capMs) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot play " + path + ": the file cannot be opened");
  std::vector<char> song;
  char chunk[4096];
  // The last read fails partway, but its gcount bytes are still appended before the loop ends.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    song.insert(song.end(), chunk, chunk + in.gcount());
    if (static_cast<std::streamsize>(song.size()) > kMaxFileBytes)
      throw std::runtime_error("Cannot play " + path + ": too large for a MIDI file");
  }
  // Fourteen bytes is the smallest MIDI header chunk: the "MThd" id, a 4-byte length and 6 bytes
  // of data.
  if (song.size() < 14 || !std::equal(song.begin(), song.begin() + 4, "MThd"))
    throw std::runtime_error("Cannot play " + path + ": not a standard MIDI file");
  if (!fluid_is_soundfont(soundFont.c_str()))
    throw std::runtime_error("Cannot play " + path + ": the MIDI SoundFont " + soundFont +
                             " is missing or unreadable");
  SilenceFluidSynth();
  return std::make_unique<MidiSource>(std::move(song), soundFont, capMs);
}

}  // namespace dorix::music
