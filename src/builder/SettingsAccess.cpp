/*
 * Maps a settings key to a field of TSaverSetting. BoolField and IntField each return a pointer to
 * the field for their own keys, or null for any other key. The read and write functions try them
 * in turn, then the keys that need their own conversion, and end in Unknown, which throws. When
 * written as numbers, booleans take any nonzero value as true and read back as 1 or 0.
 */
#include "builder/SettingsAccess.h"

#include <stdexcept>

namespace dorix::builder {

// Until the settings record has one table of its fields, the few keys the options
// bind are reached here.
namespace {

bool* BoolField(TSaverSetting& s, std::string_view key) {
  if (key == "StetchImage") return &s.Stretch;
  if (key == "RandomImage") return &s.RandomImage;
  if (key == "AllowReverseTransition") return &s.AllowReverseTransition;
  if (key == "ClearOldImage") return &s.ClearOldImage;
  if (key == "PlayMusic") return &s.PlayMusic;
  if (key == "RandomMusic") return &s.RandomMusic;
  if (key == "LoopMusic") return &s.LoopMusic;
  if (key == "IncludeFilename") return &s.IncludeFilename;
  if (key == "Filepath") return &s.IncludePath;
  if (key == "FileExt") return &s.IncludeExt;
  if (key == "IncludeAdditionalText") return &s.IncludeAdditionalText;
  if (key == "MouseMove") return &s.MouseMove;
  if (key == "MousePress") return &s.MousePress;
  if (key == "KeyboardPress") return &s.KeyboardPress;
  return nullptr;
}

int32_t* IntField(TSaverSetting& s, std::string_view key) {
  if (key == "ImageInterval") return &s.ImageInterval;
  if (key == "EffectSpeed") return &s.EffectSpeed;
  if (key == "X") return &s.CaptionX;
  if (key == "Y") return &s.CaptionY;
  return nullptr;
}

[[noreturn]] void Unknown(std::string_view key) {
  throw std::invalid_argument("no option setting " + std::string(key));
}

}  // namespace

int32_t ReadSettingNumber(const TSaverSetting& setting, std::string_view key) {
  // The const is cast away only to reuse the pointer lookups; this function reads through them and
  // never writes.
  auto& s = const_cast<TSaverSetting&>(setting);
  if (bool* b = BoolField(s, key)) return *b ? 1 : 0;
  if (int32_t* i = IntField(s, key)) return *i;
  if (key == "BackgroundColor") return static_cast<int32_t>(s.BackgroundColor);
  if (key == "Position") return s.CaptionPosition;
  // Unknown never returns, so no value is needed after it.
  Unknown(key);
}

void WriteSettingNumber(TSaverSetting& setting, std::string_view key, int32_t value) {
  if (bool* b = BoolField(setting, key)) {
    *b = value != 0;
  } else if (int32_t* i = IntField(setting, key)) {
    *i = value;
  } else if (key == "BackgroundColor") {
    setting.BackgroundColor = static_cast<uint32_t>(value);
  } else if (key == "Position") {
    // Only 1..5 are kept as they are; 0, 6 or -1 all store cpOff.
    setting.CaptionPosition = value >= 1 && value <= 5 ? static_cast<TCaptionPosition>(value) : cpOff;
  } else {
    Unknown(key);
  }
}

std::string ReadSettingText(const TSaverSetting& setting, std::string_view key) {
  if (key == "AddtionalText") return setting.AdditionalText;
  Unknown(key);
}

void WriteSettingText(TSaverSetting& setting, std::string_view key, const std::string& value) {
  // A wrong key throws before the field is touched.
  if (key != "AddtionalText") Unknown(key);
  setting.AdditionalText = value;
}

}  // namespace dorix::builder
