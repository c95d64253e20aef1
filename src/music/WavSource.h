#pragma once

#include <memory>
#include <string>

#include "music/PcmFormat.h"

namespace dorix::music {

// A wave file read by libsndfile. Open reads the header only and throws
// std::runtime_error with the reason when the file cannot be played.
std::unique_ptr<PcmSource> OpenWaveFile(const std::string& path);

}  // namespace dorix::music
