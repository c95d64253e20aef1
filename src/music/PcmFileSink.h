#pragma once

#include <memory>
#include <string>

#include "music/PcmFormat.h"

namespace dorix::mpeg {

// The "PCM file" output device: the decoded samples, raw, written as fast as they
// come (no header, native byte order). Null and the reason in *error when the file
// cannot be created.
std::unique_ptr<music::PcmSink> OpenPcmFile(const std::string& path, const music::PcmFormat& format,
                                            std::string* error);

}  // namespace dorix::mpeg
