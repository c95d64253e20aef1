#pragma once

#include <cstddef>
#include <cstdint>

namespace dorix::music {

// Every sound we play travels as interleaved signed 16-bit samples in native byte order.
struct PcmFormat {
  int Rate = 0;
  int Channels = 0;
  size_t FrameBytes() const { return static_cast<size_t>(Channels) * sizeof(int16_t); }
  bool operator==(const PcmFormat&) const = default;
};

// A decoder that hands out its sound a block at a time, in one fixed format.
class PcmSource {
 public:
  virtual ~PcmSource() = default;
  virtual PcmFormat Format() const = 0;
  // Fills up to frames frames; 0 at the end of the sound, -1 when the source failed.
  virtual long Read(int16_t* out, size_t frames) = 0;
};

// Where decoded sound goes: an audio device or a file.
class PcmSink {
 public:
  virtual ~PcmSink() = default;
  // Blocks while the output is full or paused; false when it failed or was aborted.
  virtual bool Write(const int16_t* samples, size_t frames) = 0;
  // Blocks until everything written has been heard; false when it failed or was aborted.
  virtual bool Drain() = 0;
  // Frames heard so far; any thread.
  virtual uint64_t FramesPlayed() const = 0;
  virtual void Pause(bool paused) = 0;
  // Any thread: a blocked Write or Drain returns false soon, and so does every later one.
  virtual void Abort() = 0;
};

}  // namespace dorix::music
