#pragma once

// Writes a video file with FFmpeg's libraries: the container by the file's extension
// (MP4 and Matroska with H.264 and AAC, WebM with VP9 and Opus), frames given as
// 32-bit B, G, R, x pictures at a fixed rate, sound as interleaved stereo floats.
// FFmpeg itself is reached only through the video module (VideoModule.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/ExportJob.h"

namespace dorix {

// The extensions the export writes, for messages.
inline const char* VideoExtensions() {
  return ".mp4, .mkv or .webm";
}
// Whether the file name's extension is one of them.
bool IsVideoFileName(const std::string& fileName);

// The kinds of file the export writes, for save dialogs: "MP4 video" and ".mp4", and so
// on; the first is the one to offer first.
struct VideoFileType {
  const char* description;
  const char* extension;
};
std::vector<VideoFileType> VideoFileTypes();
// chosen as it is when its extension (in any case) is one the export writes; else chosen
// with fallback's extension appended ("trip" and "trip.2024" become "trip.mp4" and
// "trip.2024.mp4").
std::string VideoFileName(const std::string& chosen, const VideoFileType& fallback);

struct VideoSettings {
  std::string format;  // decides the container and codecs: the final file name
  std::string path;    // where the bytes go (may be a temporary name)
  int width = 0;
  int height = 0;
  int fps = 30;
  int audioRate = 0;  // 0: no sound track
};

// An open video file, frames and sound going in. Every call may throw
// std::runtime_error with what the user reads.
class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;

  // The next frame; with same set, the picture is the one before (no conversion).
  virtual void WriteVideo(const uint8_t* bgrx, size_t stride, bool same) = 0;
  // Appends sound; it is encoded in the codec's own frame sizes.
  virtual void WriteAudio(const float* stereo, size_t frames) = 0;
  // Encodes what is left and closes the file.
  virtual void Finish() = 0;

  virtual int64_t VideoFrames() const = 0;
  virtual int64_t AudioFrames() const = 0;
  virtual const ExportStats& Stats() const = 0;
};

// Sound of one rate and channel count made into interleaved stereo floats of another
// rate.
class SoundResampler {
 public:
  virtual ~SoundResampler() = default;
  // Converts inFrames frames of in (interleaved 16-bit samples), or with in null the
  // samples it still holds, into at most outFrames frames of out; returns the frames
  // written. What does not fit is held for the next call.
  virtual size_t Convert(const int16_t* in, size_t inFrames, float* out, size_t outFrames) = 0;
};

// The encoder and the resampler come from FFmpeg, which only the export needs: they live
// in a module of their own beside the program (kVideoModule), which the saver never
// loads. Both throw std::runtime_error with what the user reads, the module's absence
// included.
std::unique_ptr<VideoEncoder> OpenVideoEncoder(const VideoSettings& settings);
std::unique_ptr<SoundResampler> OpenSoundResampler(int inRate, int inChannels, int outRate);

}  // namespace dorix
