#pragma once

#include <cstdint>
#include <string>

#include "runtime/Settings.h"

namespace dorix {

// What the Options page of a saver's settings dialog shows, control by control.
struct DistributeOptions {
  bool Stretch = false;  // StretchRadio, else OriginalRadio
  uint32_t BackgroundColor = 0;
  int32_t ImageInterval = 3;
  int32_t EffectSpeed = 3;
  bool RandomImage = true;  // RandomizeRadio, else NormalizeRadio
  bool PlayMusicEnabled = false;
  bool PlayMusicChecked = false;
  bool CaptionEnabled = false;
  bool CaptionChecked = false;

  bool operator==(const DistributeOptions&) const = default;
};

inline constexpr int32_t kIntervalMin = 1;
inline constexpr int32_t kIntervalMax = 1000;
inline constexpr int32_t kSpeedMin = 1;
inline constexpr int32_t kSpeedMax = 5;

// The controls for the settings. "Play background music" is offered only when there is
// music and "Show Image Caption" only when captions have a position; a box that is not
// offered stays unchecked.
DistributeOptions OptionsFromSettings(const TSaverSetting& setting);

// Stores the controls in the order the dialog's OK does. A box that was not offered
// stores its unchecked state (no music; captions hidden), which shows no difference.
void StoreOptions(const DistributeOptions& options, TSaverSetting& setting);

// The text of "readme.txt" in the installation folder (its name found ignoring case),
// with line ends as LF; empty when there is none or it cannot be read.
std::string ReadmeText(const SaverLocation& location);

}  // namespace dorix
