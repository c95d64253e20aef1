/*
 * Applies the settings to what a show displays. It picks and locates the demonstration pictures,
 * builds caption text, explains why a show would stay black, and gathers the options a slide
 * driver reads. SlideOptionsOf relies on CaptionsShown and BuildCaptionText, and BlackShowReason
 * relies on SettingsFileProblem for the file check.
 */
#include "runtime/SlideRules.h"

#include "base/FileName.h"
#include "platform/Module.h"
#include "runtime/SettingsFileCheck.h"

#include <algorithm>
#include <cctype>

namespace dorix {

std::string DemoCandidate(const std::vector<std::string>& list, const std::string& currentPicture) {
  // The second picture follows the first, and the first follows anything else: with {a, b},
  // current a gives b and current b gives a, while a one-item list always gives its only picture.
  if (!list.empty()) return list.size() > 1 && currentPicture == list[0] ? list[1] : list[0];
  std::string name = FileNamePart(currentPicture);
  // The current name is compared lowercased, so "T1.JPG" gives "t2.jpg" and any other name gives
  // "t1.jpg".
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name == "t1.jpg" ? "t2.jpg" : "t1.jpg";
}

std::string FindDemoPicture(const SaverContext& context, const std::string& name) {
  if (FileExists(name)) return name;
  for (const std::string& folder : {context.Location.ExeDir, context.Location.InstallDir + "sample/"}) {
    // Skips an unknown executable folder, and the sample folder when the install folder is empty,
    // since that would leave a bare relative "sample/".
    if (folder.empty() || folder == "sample/") continue;
    if (std::string found = platform::FindFileIgnoringCase(folder, name); !found.empty() && FileExists(found))
      return found;
  }
  return {};
}

std::string BuildCaptionText(const SaverSetting& s, const std::string& picture) {
  std::string text;
  if (s.IncludeFilename) {
    text = FileBaseName(picture);
    // Folder and extension are added only around an included file name.
    if (s.IncludePath) text = FolderPart(picture) + text;
    if (s.IncludeExt) text += FileExtension(picture);
  }
  // The additional text goes in front, even when no file name is included.
  if (s.IncludeAdditionalText) text = s.AdditionalText + text;
  return text;
}

std::string BlackShowReason(const SaverContext& context) {
  const SaverLocation& where = context.Location;
  // Checks the file the settings were actually read from when one was opened, else the expected
  // name.
  const std::string file = context.Ini ? context.Ini->SourceName() : where.SettingsFileName;
  if (const std::string problem = SettingsFileProblem(file); !problem.empty()) {
    if (problem != "does not exist") return "the settings file " + file + " " + problem;
    return "no settings file " + where.SettingsFileName +
           (where.SharedSettingsFileName.empty() ? "" : " nor " + where.SharedSettingsFileName);
  }
  // A readable file with at least one found picture gives no reason.
  if (!context.Setting.PictureList.empty()) return {};
  if (!context.MissingPictures.empty())
    return "none of the " + std::to_string(context.MissingPictures.size()) + " pictures listed in " + file +
           " was found";
  return file + " lists no picture to show";
}

bool CaptionsShown(const SaverSetting& s, bool compact) {
  return !s.ForceHide && s.CaptionPosition != cpOff && !compact;
}

SlideOptions SlideOptionsOf(const SaverSetting& s, bool compact) {
  SlideOptions options;
  options.pictures = &s.PictureList;
  options.randomImage = s.RandomImage;
  options.effects = s.EnabledTransitions;
  options.allowReverse = s.AllowReverseTransition;
  options.clearOldImage = s.ClearOldImage;
  // The lambda holds s by reference, so the setting must outlive the options; without captions the
  // caption stays unset.
  if (CaptionsShown(s, compact))
    options.caption = [&s](const std::string& picture) { return BuildCaptionText(s, picture); };
  return options;
}

}  // namespace dorix
