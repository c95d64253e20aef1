#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "music/MediaPlayer.h"
#include "music/MidiSource.h"
#include "music/MpegDecoder.h"

// What music costs: decoding speed on the library's thread, and what opening a track
// costs the main thread (the MP3's length scan, the headers of a wave or MIDI file).

namespace {

// A scratch folder that goes when the program ends.
const std::string& Folder() {
  static const struct Scratch {
    std::string path;
    ~Scratch() { std::filesystem::remove_all(path); }
  } scratch{[] {
    char dir[] = "/tmp/dorix-music-bench-XXXXXX";
    if (!mkdtemp(dir)) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    return std::string(dir) + "/";
  }()};
  return scratch.path;
}

// seconds of a 44.1 kHz stereo tone, made once by sox (and lame for the MP3).
std::string Media(int seconds, const std::string& ext) {
  static std::map<std::string, std::string> made;
  const std::string path = Folder() + "tone-" + std::to_string(seconds) + ext;
  if (made.count(path)) return made[path];
  const std::string wav = Folder() + "tone-" + std::to_string(seconds) + ".wav";
  std::string cmd = "sox -n -r 44100 -c 2 -b 16 " + wav + " synth " + std::to_string(seconds) + " sine 440";
  if (ext == ".mp3") cmd += " && lame --quiet -b 128 " + wav + " " + path;
  made[path] = std::system((cmd + " 2>/dev/null").c_str()) == 0 ? path : "";
  return made[path];
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every note of a scale, one after another, for about a minute.
std::string LongMidi() {
  const std::string path = Folder() + "scale.mid";
  std::vector<uint8_t> track;
  for (int i = 0; i < 240; ++i) {
    const auto note = static_cast<uint8_t>(48 + i % 24);
    track.insert(track.end(), {0x00, 0x90, note, 0x64, 0x30, 0x80, note, 0x40});
  }
  track.insert(track.end(), {0x00, 0xff, 0x2f, 0x00});
  std::ofstream out(path, std::ios::binary);
  const uint32_t n = static_cast<uint32_t>(track.size());
  const uint8_t head[] = {'M',
                          'T',
                          'h',
                          'd',
                          0,
                          0,
                          0,
                          6,
                          0,
                          0,
                          0,
                          1,
                          0,
                          0x60,
                          'M',
                          'T',
                          'r',
                          'k',
                          static_cast<uint8_t>(n >> 24),
                          static_cast<uint8_t>(n >> 16),
                          static_cast<uint8_t>(n >> 8),
                          static_cast<uint8_t>(n)};
  out.write(reinterpret_cast<const char*>(head), sizeof head);
  out.write(reinterpret_cast<const char*>(track.data()), static_cast<std::streamsize>(track.size()));
  return path;
}

}  // namespace

// The playing thread's decoding work; "x realtime" is how many times faster than it plays.
static void BM_DecodeMp3(benchmark::State& state) {
  const std::vector<uint8_t> bytes = ReadAll(Media(10, ".mp3"));
  if (bytes.empty()) return state.SkipWithError("sox or lame failed");
  std::vector<int16_t> block(4096 * 2);
  int64_t frames = 0;
  for (auto _ : state) {
    auto d = dorix::mpeg::MpegDecoder::Open(dorix::mpeg::MemorySource(bytes.data(), bytes.size()), nullptr);
    for (long n; (n = d->Read(block.data(), 4096)) > 0;) frames += n;
  }
  state.counters["x realtime"] =
      benchmark::Counter(static_cast<double>(frames) / 44100, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMillisecond);

// MpegPlayer's Open on the main thread: the library opens the file and scans every
// frame header for the exact length.
static void BM_OpenMp3(benchmark::State& state) {
  const std::string path = Media(static_cast<int>(state.range(0)), ".mp3");
  if (path.empty()) return state.SkipWithError("sox or lame failed");
  for (auto _ : state)
    benchmark::DoNotOptimize(dorix::mpeg::MpegDecoder::Open(dorix::mpeg::OpenFileSource(path), nullptr));
}
BENCHMARK(BM_OpenMp3)->Arg(10)->Arg(300)->Unit(benchmark::kMillisecond);

// The media player's Open on the main thread, for a wave and a MIDI file.
static void BM_OpenMediaPlayer(benchmark::State& state) {
  const std::string path = state.range(0) == 0 ? Media(60, ".wav") : LongMidi();
  dorix::music::MediaPlayer player;
  player.FileName = path;
  player.Device =
      state.range(0) == 0 ? dorix::music::MediaDevice::WaveAudio : dorix::music::MediaDevice::Sequencer;
  for (auto _ : state) player.Open();
  state.SetLabel(state.range(0) == 0 ? "60 s wave" : "MIDI");
}
BENCHMARK(BM_OpenMediaPlayer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What a MIDI track's thread spends before its first sound: the synthesizer and the
// SoundFont. Then the rendering speed.
static void BM_MidiFirstBlock(benchmark::State& state) {
  const std::string path = LongMidi();
  std::vector<int16_t> block(1024 * 2);
  for (auto _ : state) {
    auto source = dorix::music::OpenMidiFile(path, dorix::music::kDefaultSoundFont, 60000);
    benchmark::DoNotOptimize(source->Read(block.data(), 1024));
  }
}
BENCHMARK(BM_MidiFirstBlock)->Unit(benchmark::kMillisecond);

static void BM_RenderMidi(benchmark::State& state) {
  auto source = dorix::music::OpenMidiFile(LongMidi(), dorix::music::kDefaultSoundFont, 60000);
  std::vector<int16_t> block(4096 * 2);
  int64_t frames = 0;
  for (auto _ : state) {
    const long n = source->Read(block.data(), 4096);
    if (n <= 0) {
      source = dorix::music::OpenMidiFile(LongMidi(), dorix::music::kDefaultSoundFont, 60000);
      continue;
    }
    frames += n;
  }
  state.counters["x realtime"] =
      benchmark::Counter(static_cast<double>(frames) / 44100, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderMidi)->Unit(benchmark::kMicrosecond);
