#pragma once

// What a video export is asked to do and what it reports back. Shared by the command
// line and by anything that runs an export on a worker thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dorix {

// How long the video runs: every checked picture once, a number of slides, or a
// number of seconds.
struct ExportLength {
  enum Kind { EveryPicture, Slides, Seconds };
  Kind kind = EveryPicture;
  double value = 0;  // slides or seconds
};

struct ExportJob {
  std::string project;  // settings file or .dor project
  std::string output;   // .mp4, .mkv or .webm
  int width = 1920;
  int height = 1080;
  int fps = 30;
  ExportLength length;
  uint64_t seed = 1;
};

struct ExportProgress {
  int64_t framesDone = 0;
  int64_t framesTotal = 0;
};
// Called on the exporting thread after each video frame.
using ExportProgressFn = std::function<void(const ExportProgress&)>;

// Where the time went, for the benchmarks.
struct ExportStats {
  double renderSeconds = 0;   // loading pictures, transition frames, composing, captions
  double convertSeconds = 0;  // colour conversion to the encoder's format
  double encodeSeconds = 0;   // video and audio encoding and writing
  double audioSeconds = 0;    // decoding and resampling the music
};
// The clock the stats are taken with, and the seconds from a mark of it until now.
using StatsClock = std::chrono::steady_clock;
inline double SecondsSince(StatsClock::time_point mark) {
  return std::chrono::duration<double>(StatsClock::now() - mark).count();
}

struct ExportResult {
  enum Status { Done, Failed, Cancelled };
  Status status = Failed;
  std::string error;                  // for Failed: what the user reads
  std::vector<std::string> warnings;  // pictures and music left out, and why
  int slides = 0;
  int64_t videoFrames = 0;
  int64_t audioSamples = 0;  // per channel; 0 without music
  int audioRate = 0;
  ExportStats stats;
};

}  // namespace dorix
