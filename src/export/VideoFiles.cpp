/*
 * Tells which file names the export writes, from the table of video kinds, and reaches the FFmpeg
 * module when the encoder or resampler is first opened.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "export/VideoKinds.h"
#include "export/VideoModule.h"
#include "platform/ExePath.h"
#include "platform/Module.h"

namespace dorix {

bool IsVideoFileName(const std::string& fileName) {
  return VideoKindOf(fileName) != nullptr;
}

std::vector<VideoFileType> VideoFileTypes() {
  std::vector<VideoFileType> types;
  for (const VideoKind& kind : kVideoKinds) types.push_back(kind.type);
  return types;
}

std::string VideoFileName(const std::string& chosen, const VideoFileType& fallback) {
  // The extension test ignores case, so "trip.MP4" stays as it is, while "trip" becomes "trip"
  // followed by the fallback's extension.
  return IsVideoFileName(chosen) ? chosen : chosen + fallback.extension;
}

namespace {

// The module beside the program, or, for a command installed in bin/ (dorixtool of the
// package), in the program's own folder below lib/. Loaded once, kept for the process.
const VideoModuleEntry& Module() {
  // A static local is initialised once, even with several threads. If the lambda throws, it is not
  // initialised, and the next call searches again.
  static const VideoModuleEntry* entry = [] {
    const std::string here = platform::SystemFolder();
    std::string tried;
    for (const std::string& folder : {here, here + "../lib/dorixsaver/"}) {
      const std::string path = platform::FindFileIgnoringCase(folder, kVideoModule);
      if (path.empty()) continue;
      platform::Module module(path);
      const auto fn = module.IsLoaded()
                          ? reinterpret_cast<VideoModuleEntryFn>(module.Symbol(kVideoModuleEntry))
                          : nullptr;
      if (!fn) {
        // Each found but unusable module adds "path: reason" to the message, separated by "; ".
        tried += (tried.empty() ? "" : "; ") + path + ": " +
                 (module.Error().empty() ? "no entry point" : module.Error());
        continue;
      }
      // The library stays loaded for the process, so the table fn returns and the functions it
      // points to remain valid after module is destroyed.
      module.Leak();
      return fn();
    }
    throw std::runtime_error("the video export needs " + std::string(kVideoModule) + " beside the program" +
                             (tried.empty() ? std::string(", which is not there") : " (" + tried + ")"));
  }();
  return *entry;
}

}  // namespace

std::unique_ptr<VideoEncoder> OpenVideoEncoder(const VideoSettings& settings) {
  return Module().openEncoder(settings);
}

std::unique_ptr<SoundResampler> OpenSoundResampler(int inRate, int inChannels, int outRate) {
  return Module().openResampler(inRate, inChannels, outRate);
}

}  // namespace dorix
