#pragma once

// Small real media for the music tests: wave files written sample by sample, MP3s
// encoded from them by lame, and MIDI files written byte by byte.

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace dorix::test {

// A sine of frames frames, interleaved, the same tone in every channel.
std::vector<int16_t> Sine(int frames, int rate, int channels, double hz = 440.0);

// A canonical 44-byte-header wave file; claimedDataBytes, when given, is what the
// header says the data size is.
QByteArray WaveFile(const std::vector<int16_t>& samples, int rate, int channels,
                    int64_t claimedDataBytes = -1);
// A wave file of a 440 Hz tone, 16-bit stereo at 44.1 kHz.
QByteArray Tone(double seconds);

// Encodes a wave file to MP3 with lame (constant bit rate, with its gapless header).
// Empty when lame fails. Below about 128 kbit/s lame lowers a 44.1 kHz stereo rate.
std::string EncodeMp3(const Scratch& dir, const std::string& wavePath, const std::string& mp3Name,
                      int kbps = 64);

// A format-0 MIDI file of one track holding events (delta times included), ended by
// an end-of-track event. 96 ticks to the quarter note at 120 beats a minute: 192
// ticks a second.
QByteArray MidiFile(const std::vector<uint8_t>& events);
// One note of a quarter second.
QByteArray ShortSong();
// One note whose release lies about two weeks away.
QByteArray EndlessSong();

std::vector<int16_t> ReadPcm(const std::string& path);

// Index of the first sample of haystack where needle starts; -1 when nowhere.
long FindSamples(const std::vector<int16_t>& haystack, const std::vector<int16_t>& needle);

// Calls step until done() holds or timeoutMs has passed; true when it held.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs, const std::function<void()>& step);

}  // namespace dorix::test
