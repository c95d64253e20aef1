#pragma once

// One row a kind of video file: the extension decides everything else. The program
// offers the kinds by this table; the video module encodes by it.

#include <string>

#include "base/FileName.h"
#include "export/VideoEncoder.h"

namespace dorix {

// Options are "key=value" pairs separated by "|".
//
// H.264: slides hold still most of the time; a fast preset tuned for still pictures
// keeps photos sharp and encodes several times faster than they play. Two frame
// threads, fixed in number: x264's threads give the same bytes on every run unless
// told to trade that away, and a thread count of the machine's would make the file
// depend on the machine. A held picture leaves nothing to search for, so the quickest
// motion search and no B-frames cost little in a slide show and save about a sixth
// of the encoding. A short look-ahead keeps a 1080p encoder's memory down.
inline constexpr const char* kH264Options =
    "preset=veryfast|tune=stillimage|crf=20|profile=high|threads=2|"
    "x264-params=rc-lookahead=5:bframes=0:me=dia:subme=1";
// VP9: real-time settings on two threads by rows; no look-ahead, which would hold some
// 25 full frames in memory.
inline constexpr const char* kVp9Options =
    "deadline=realtime|cpu-used=8|threads=2|row-mt=1|lag-in-frames=0|crf=32|b=0";

struct VideoKind {
  VideoFileType type;
  const char* muxer;
  const char* muxerOptions;
  const char* videoCodec;
  const char* videoOptions;
  const char* audioCodec;
};
// The index first in MP4, so that players and browsers start before the whole file is in.
inline constexpr VideoKind kVideoKinds[] = {
    {{"MP4 video", ".mp4"}, "mp4", "movflags=+faststart", "libx264", kH264Options, "aac"},
    {{"Matroska video", ".mkv"}, "matroska", "", "libx264", kH264Options, "aac"},
    {{"WebM video", ".webm"}, "webm", "", "libvpx-vp9", kVp9Options, "libopus"},
};

// The row of the file name's extension, in any case; nothing for another.
inline const VideoKind* VideoKindOf(const std::string& fileName) {
  const std::string ext = LowerAscii(FileExtension(fileName));
  for (const VideoKind& kind : kVideoKinds)
    if (ext == kind.type.extension) return &kind;
  return nullptr;
}

}  // namespace dorix
