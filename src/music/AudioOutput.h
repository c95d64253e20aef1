#pragma once

#include <memory>
#include <string>

#include "music/PcmFormat.h"

namespace dorix::music {

// The sound output of the desktop. open gives a sink that plays the format it was
// opened with, or null and a reason in *error.
struct AudioOutputBackend {
  const char* name;
  std::unique_ptr<PcmSink> (*open)(const PcmFormat& format, std::string* error);
};

// Chosen once, on first use: SDL2 audio (SDL_AUDIODRIVER picks its driver) when its
// audio subsystem starts, else the dummy backend, which refuses every open.
const AudioOutputBackend& AudioOutput();
const AudioOutputBackend& DummyAudioOutput();
void UseAudioOutput(const AudioOutputBackend* backend);  // tests; nullptr chooses again

// Whether the output opens at all (a common format, closed again at once); when not,
// the reason in *why. The players swallow their failures, so a window that plays
// something asks here first to tell its user why nothing can be heard.
bool AudioOutputOpens(std::string* why);

}  // namespace dorix::music
