/*
 * Builds small media in memory for the music tests. Sine makes interleaved 16-bit samples,
 * WaveFile puts them behind a little-endian RIFF header, and Tone chains the two at 44.1 kHz
 * stereo. EncodeMp3 runs lame on a wave already on disk, and MidiFile wraps raw track events in
 * big-endian MThd and MTrk chunks. ReadPcm reads a file back as 16-bit samples, FindSamples
 * locates a run of them, and WaitUntil polls a condition while a caller's step runs.
 */
#include "music/MusicMedia.h"

#include <QFile>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>

namespace dorix::test {

namespace {

// Low byte first, as RIFF fields are little-endian: 0x0102 appends 0x02 and then 0x01.
void Put16(QByteArray& b, uint16_t v) {
  b.append(static_cast<char>(v & 0xff));
  b.append(static_cast<char>(v >> 8));
}

void Put32(QByteArray& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v & 0xffff));
  Put16(b, static_cast<uint16_t>(v >> 16));
}

// MIDI chunk lengths are big-endian: shifts of 24, 16, 8 and 0 write the high byte first.
void Put32BigEndian(QByteArray& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.append(static_cast<char>((v >> shift) & 0xff));
}

}  // namespace

// Each frame is 12000·sin(2π·hz·i/rate), rounded and copied to every channel. At 440 Hz and 44100
// Hz, frame 25 gives about 12000, the peak.
std::vector<int16_t> Sine(int frames, int rate, int channels, double hz) {
  std::vector<int16_t> s;
  s.reserve(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i) {
    const auto v =
        static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * std::numbers::pi * hz * i / rate)));
    for (int c = 0; c < channels; ++c) s.push_back(v);
  }
  return s;
}

// Samples take two bytes each. A negative claimedDataBytes keeps the true size in both size
// fields. Any other value is written there instead, while every real sample still follows.
QByteArray WaveFile(const std::vector<int16_t>& samples, int rate, int channels, int64_t claimedDataBytes) {
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  const auto claimed = claimedDataBytes >= 0 ? static_cast<uint32_t>(claimedDataBytes) : dataBytes;
  QByteArray b("RIFF");
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of
  // the data chunk header, plus the claimed data.
  Put32(b, 36 + claimed);
  b.append("WAVEfmt ");
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, static_cast<uint16_t>(channels));
  Put32(b, static_cast<uint32_t>(rate));
  // These are derived from 16-bit samples: 22050 Hz mono gives 44100 bytes a second and 2 bytes a
  // frame.
  Put32(b, static_cast<uint32_t>(rate * channels * 2));
  Put16(b, static_cast<uint16_t>(channels * 2));
  Put16(b, 16);
  b.append("data");
  Put32(b, claimed);
  for (int16_t v : samples) Put16(b, static_cast<uint16_t>(v));
  return b;
}

QByteArray Tone(double seconds) {
  // Truncates: 0.5 s gives 22050 frames and 88200 data bytes.
  const int frames = static_cast<int>(44100 * seconds);
  return WaveFile(Sine(frames, 44100, 2), 44100, 2);
}

std::string EncodeMp3(const Scratch& dir, const std::string& wavePath, const std::string& mp3Name, int kbps) {
  const std::string out = dir.Path(mp3Name);
  const int rc = QProcess::execute("lame", {"--quiet", "--cbr", "-b", QString::number(kbps),
                                            QString::fromStdString(wavePath), QString::fromStdString(out)});
  // execute yields lame's exit code, or a negative value when lame cannot start or crashes, so
  // only a clean exit returns the path.
  return rc == 0 ? out : std::string();
}

QByteArray MidiFile(const std::vector<uint8_t>& events) {
  QByteArray track(reinterpret_cast<const char*>(events.data()), static_cast<qsizetype>(events.size()));
  // A zero delta and the end-of-track meta event close every track, so callers leave them out of
  // events.
  track.append("\x00\xff\x2f\x00", 4);
  QByteArray b("MThd");
  Put32BigEndian(b, 6);
  b.append("\x00\x00\x00\x01\x00\x60", 6);  // format 0, one track, 96 ticks a quarter note
  b.append("MTrk");
  Put32BigEndian(b, static_cast<uint32_t>(track.size()));
  b.append(track);
  return b;
}

QByteArray ShortSong() {
  // Piano, middle C for 48 ticks.
  return MidiFile({0x00, 0xc0, 0x00, 0x00, 0x90, 0x3c, 0x64, 0x30, 0x80, 0x3c, 0x40});
}

QByteArray EndlessSong() {
  // The largest delta time a MIDI file can hold: 0x0fffffff ticks.
  return MidiFile({0x00, 0x90, 0x3c, 0x64, 0xff, 0xff, 0xff, 0x7f, 0x80, 0x3c, 0x40});
}

std::vector<int16_t> ReadPcm(const std::string& path) {
  const QByteArray raw = ReadFile(path);
  // The division drops an odd last byte. Samples are read in the host's byte order.
  std::vector<int16_t> s(static_cast<size_t>(raw.size()) / 2);
  std::memcpy(s.data(), raw.constData(), s.size() * 2);
  return s;
}

long FindSamples(const std::vector<int16_t>& haystack, const std::vector<int16_t>& needle) {
  // An empty needle matches at once, giving 0. The index counts samples, not frames.
  const auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
  return it == haystack.end() ? -1 : static_cast<long>(it - haystack.begin());
}

// done is tested before the deadline, so a condition already true returns true without any step.
// step must run events or wait, since the loop does nothing else between checks.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs, const std::function<void()>& step) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    step();
  }
  return true;
}

}  // namespace dorix::test
