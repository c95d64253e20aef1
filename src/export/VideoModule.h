#pragma once

// The export's FFmpeg half, a module of its own (kVideoModule) beside the program: the
// builder and dorixtool load it when they export, and a saver, which only shows
// pictures, carries neither it nor FFmpeg. The module and the program come from one
// build, so what crosses between them is C++.

#include <memory>

#include "export/VideoEncoder.h"

namespace dorix {

inline constexpr char kVideoModule[] = "dorixvideo.so";
inline constexpr char kVideoModuleEntry[] = "DorixVideoModule";

// What the module's entry point gives.
struct VideoModuleEntry {
  std::unique_ptr<VideoEncoder> (*openEncoder)(const VideoSettings& settings);
  std::unique_ptr<SoundResampler> (*openResampler)(int inRate, int inChannels, int outRate);
};
using VideoModuleEntryFn = const VideoModuleEntry* (*)();

}  // namespace dorix
