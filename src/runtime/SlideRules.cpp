#include "runtime/SlideRules.h"

#include "base/FileName.h"
#include "platform/Module.h"
#include "runtime/SettingsFileCheck.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace dorix {

bool AllPicturesSame(const std::vector<std::string>& list) {
  return std::adjacent_find(list.begin(), list.end(), std::not_equal_to<>()) == list.end();
}

void ChooseNextPicture(const std::vector<std::string>& list, bool randomImage, PictureCursor& cursor,
                       Random& random) {
  if (list.empty()) return;
  const int count = static_cast<int>(list.size());
  int index;
  if (AllPicturesSame(list)) {
    index = 0;
  } else if (randomImage) {
    do {
      index = random(count);
    } while (list[static_cast<size_t>(index)] == cursor.CurrentPicture);
  } else {
    if (++cursor.PictureIndex >= count) cursor.PictureIndex = 0;
    index = cursor.PictureIndex;
  }
  cursor.CurrentPicture = list[static_cast<size_t>(index)];
}

std::string DemoCandidate(const std::string& currentPicture) {
  std::string name = FileNamePart(currentPicture);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name == "t1.jpg" ? "t2.jpg" : "t1.jpg";
}

std::string FindDemoPicture(const SaverContext& context, const std::string& name) {
  if (FileExists(name)) return name;
  for (const std::string& folder : {context.Location.ExeDir, context.Location.InstallDir + "sample/"}) {
    if (folder.empty() || folder == "sample/") continue;
    if (std::string found = platform::FindFileIgnoringCase(folder, name); !found.empty() && FileExists(found))
      return found;
  }
  return {};
}

int ChooseEffect(const TransitionSet& enabled, Random& random) {
  // Effect 0 may be in the set, but it is never drawn: only 1..127 can be, so a set
  // holding nothing else must not send the draw round for ever.
  bool any = false;
  for (size_t i = 1; i <= 127 && !any; ++i) any = enabled.test(i);
  if (!any) return 0;
  int n;
  do {
    n = random(127) + 1;
  } while (!enabled.test(static_cast<size_t>(n)));
  return n;
}

int SlideIntervalMs(int32_t imageInterval) {
  return std::clamp(imageInterval, 0, std::numeric_limits<int>::max() / 1000) * 1000;
}

std::optional<SpeedPreset> SpeedFor(int effectSpeed) {
  switch (effectSpeed) {
    case 1:
      return SpeedPreset{10, 1};
    case 2:
      return SpeedPreset{6, 20};
    case 3:
      return SpeedPreset{4, 30};
    case 4:
      return SpeedPreset{2, 30};
    case 5:
      return SpeedPreset{1, 30};
    default:
      return std::nullopt;
  }
}

std::string BuildCaptionText(const TSaverSetting& s, const std::string& picture) {
  std::string text;
  if (s.IncludeFilename) {
    text = FileBaseName(picture);
    if (s.IncludePath) text = FolderPart(picture) + text;
    if (s.IncludeExt) text += FileExtension(picture);
  }
  if (s.IncludeAdditionalText) text = s.AdditionalText + text;
  return text;
}

std::string BlackShowReason(const SaverContext& context) {
  const std::string& file = context.Location.SettingsFileName;
  if (const std::string problem = SettingsFileProblem(file); !problem.empty())
    return problem == "does not exist" ? "no settings file " + file
                                       : "the settings file " + file + " " + problem;
  if (!context.Setting.PictureList.empty()) return {};
  if (!context.MissingPictures.empty())
    return "none of the " + std::to_string(context.MissingPictures.size()) + " pictures listed in " + file +
           " was found";
  return file + " lists no picture to show";
}

bool CaptionsShown(const TSaverSetting& s, bool compact) {
  return !s.ForceHide && s.CaptionPosition != cpOff && !compact;
}

}  // namespace dorix
