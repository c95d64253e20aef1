#pragma once

// Writes a video file with FFmpeg's libraries: the container by the file's extension
// (MP4 and Matroska with H.264 and AAC, WebM with VP9 and Opus), frames given as
// 32-bit B, G, R, x pictures at a fixed rate, sound as interleaved stereo floats.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/ExportJob.h"

namespace dorix {

// The extensions the export writes, for messages.
const char* VideoExtensions();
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

class VideoEncoder {
 public:
  // Throws std::runtime_error with what the user reads.
  explicit VideoEncoder(const VideoSettings& settings);
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // The next frame; with same set, the picture is the one before (no conversion).
  void WriteVideo(const uint8_t* bgrx, size_t stride, bool same);
  // Appends sound; it is encoded in the codec's own frame sizes.
  void WriteAudio(const float* stereo, size_t frames);
  // Encodes what is left and closes the file.
  void Finish();

  int64_t VideoFrames() const;
  int64_t AudioFrames() const;
  const ExportStats& Stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dorix
