#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "music/PcmFormat.h"

namespace dorix::music {

// The General MIDI SoundFont of the desktop (Debian's timgm6mb-soundfont by default).
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

// A standard MIDI file rendered by FluidSynth as 44.1 kHz stereo. Open reads the file
// and checks the SoundFont's header, throwing std::runtime_error with the reason; the
// synthesizer and the SoundFont load when the first block is read. The sound ends with
// the song once its last notes have faded (at most two seconds more), or after capMs
// milliseconds, whichever comes first, so a file whose last event lies days away still
// ends.
std::unique_ptr<PcmSource> OpenMidiFile(const std::string& path, const std::string& soundFont,
                                        uint32_t capMs);

}  // namespace dorix::music
