#include "settingsdialog/DistributeOptions.h"

#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/Module.h"

namespace dorix {

DistributeOptions OptionsFromSettings(const TSaverSetting& s) {
  DistributeOptions o;
  o.Stretch = s.Stretch;
  o.BackgroundColor = s.BackgroundColor;
  o.ImageInterval = s.ImageInterval;
  o.EffectSpeed = s.EffectSpeed;
  o.RandomImage = s.RandomImage;
  o.PlayMusicEnabled = !s.MusicList.empty();
  o.CaptionEnabled = s.CaptionPosition != cpOff;
  o.PlayMusicChecked = o.PlayMusicEnabled && s.PlayMusic;
  o.CaptionChecked = o.CaptionEnabled && !s.ForceHide;
  return o;
}

void StoreOptions(const DistributeOptions& o, TSaverSetting& s) {
  s.BackgroundColor = o.BackgroundColor;
  s.ImageInterval = o.ImageInterval;
  s.Stretch = o.Stretch;
  s.RandomImage = o.RandomImage;
  s.EffectSpeed = o.EffectSpeed;
  s.PlayMusic = o.PlayMusicChecked;
  s.ForceHide = !o.CaptionChecked;
}

std::string ReadmeText(const SaverLocation& location) {
  const std::string path = platform::FindFileIgnoringCase(location.InstallDir, "readme.txt");
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string_view rest(data);
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  std::string text;
  text.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '\r') {
      text += rest[i];
      continue;
    }
    text += '\n';
    if (i + 1 < rest.size() && rest[i + 1] == '\n') ++i;
  }
  return text;
}

}  // namespace dorix
