#include "runtime/Settings.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include "platform/ExePath.h"
#include "platform/Registry.h"

namespace dorix {

namespace {

const char kSet[] = "Set";
const char kCaption[] = "Caption";

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

void LoadMediaSection(const SaverContext& ctx, const char* section, std::vector<std::string>& list,
                      std::vector<std::string>& missing) {
  list.clear();
  missing.clear();
  for (const auto& [key, value] : ctx.Ini->ReadSectionValues(section)) {
    std::string path = key;
    if (!FindMediaFile(ctx, path)) {
      missing.push_back(key);
      continue;
    }
    if (ParseIniInteger(value).value_or(1) != 0) list.push_back(std::move(path));
  }
}

}  // namespace

TransitionSet TSaverSetting::DefaultTransitions() {
  TransitionSet s;
  for (int i = 1; i <= 127; ++i) s.set(static_cast<size_t>(i));
  for (int i = 119; i <= 122; ++i) s.reset(static_cast<size_t>(i));
  return s;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

SaverContext& Saver() {
  static SaverContext context;
  return context;
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileExtension(const std::string& path) {
  const std::string name = FileNamePart(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string FileBaseName(const std::string& path) {
  std::string name = FileNamePart(path);
  const std::string ext = FileExtension(path);
  if (ext.empty()) return name;
  return name.substr(0, name.find(ext));
}

void ListFilesByMask(std::string folder, const std::string& mask, std::vector<std::string>& list,
                     bool keepExtension) {
  list.clear();
  folder = WithSlash(folder);
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
    struct stat st {};
    if (stat((folder + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    if (keepExtension) {
      list.push_back(name);
    } else {
      const size_t dot = name.rfind('.');
      list.push_back(dot == std::string::npos ? name : name.substr(0, dot));
    }
  }
  closedir(d);
}

bool FindMediaFile(const SaverContext& ctx, std::string& path) {
  if (FileExists(path)) return true;
  const std::string name = FileNamePart(path);
  if (name.empty()) return false;
  for (const std::string& candidate :
       {ctx.Location.ExeDir + name, ctx.Location.InstallDir + "sample/" + name}) {
    if (FileExists(candidate)) {
      path = candidate;
      return true;
    }
  }
  return false;
}

bool FindMediaFile(std::string& path) {
  return FindMediaFile(Saver(), path);
}

void ComputeLocation(SaverContext& ctx, const std::string& exePath) {
  SaverLocation& loc = ctx.Location;
  loc.SaverName = FileBaseName(exePath);
  loc.ExeDir = FolderPart(exePath);
  if (loc.ExeDir.empty()) loc.ExeDir = "./";

  // Started under a mangled short name: the settings file beside us tells the real one.
  if (const size_t tilde = loc.SaverName.find('~'); tilde != std::string::npos) {
    std::vector<std::string> names;
    ListFilesByMask(loc.ExeDir, loc.SaverName.substr(0, tilde) + "*.002", names, false);
    if (!names.empty()) loc.SaverName = names.front();
  }
  loc.SettingsFileName = loc.ExeDir + loc.SaverName + ".002";

  for (const std::string& key :
       {"Software\\Quillon\\" + loc.SaverName, std::string("Software\\Quillon\\DorixSaver")}) {
    if (registry::KeyExists(key)) {
      loc.InstallDir = WithSlash(registry::ReadString(key, "").value_or(""));
      break;
    }
  }
}

void LoadSettingsFile(SaverContext& ctx) {
  if (!ctx.Ini) ctx.Ini = std::make_unique<IniFile>(ctx.Location.SettingsFileName);
  const IniFile& ini = *ctx.Ini;
  TSaverSetting& s = ctx.Setting;

  LoadMediaSection(ctx, "Pictures", s.PictureList, ctx.MissingPictures);
  LoadMediaSection(ctx, "Music", s.MusicList, ctx.MissingMusic);

  s.EnabledTransitions = TSaverSetting::DefaultTransitions();
  for (const auto& [key, value] : ini.ReadSectionValues("Transitions")) {
    if (ParseIniInteger(value).value_or(0) != 0) continue;
    const auto number = ParseIniInteger(key);
    if (!number) continue;
    const int effect = *number / 3;
    if (effect >= 0 && effect <= 127) s.EnabledTransitions.reset(static_cast<size_t>(effect));
  }

  const TSaverSetting d;
  s.Stretch = ini.ReadBool(kSet, "StetchImage", d.Stretch);
  s.RandomImage = ini.ReadBool(kSet, "RandomImage", d.RandomImage);
  s.AllowReverseTransition = ini.ReadBool(kSet, "AllowReverseTransition", d.AllowReverseTransition);
  s.ClearOldImage = ini.ReadBool(kSet, "ClearOldImage", d.ClearOldImage);
  s.ImageInterval = ini.ReadInteger(kSet, "ImageInterval", d.ImageInterval);
  s.BackgroundColor = static_cast<uint32_t>(
      ini.ReadInteger(kSet, "BackgroundColor", static_cast<int32_t>(d.BackgroundColor)));
  s.PicturePath = ini.ReadString(kSet, "PicturePath", d.PicturePath);
  s.PlayMusic = ini.ReadBool(kSet, "PlayMusic", d.PlayMusic);
  s.RandomMusic = ini.ReadBool(kSet, "RandomMusic", d.RandomMusic);
  s.LoopMusic = ini.ReadBool(kSet, "LoopMusic", d.LoopMusic);
  s.MusicPath = ini.ReadString(kSet, "MusicPath", d.MusicPath);
  s.EffectSpeed = ini.ReadInteger(kSet, "EffectSpeed", d.EffectSpeed);
  s.Author = ini.ReadString(kSet, "Author", d.Author);
  s.Website = ini.ReadString(kSet, "Website", d.Website);
  s.ForceHide = ini.ReadBool(kCaption, "ForceHide", d.ForceHide);
  const int32_t position = ini.ReadInteger(kCaption, "Position", 0);
  s.CaptionPosition = position >= 1 && position <= 5 ? static_cast<TCaptionPosition>(position) : cpOff;
  s.CaptionX = ini.ReadInteger(kCaption, "X", d.CaptionX);
  s.CaptionY = ini.ReadInteger(kCaption, "Y", d.CaptionY);
  s.IncludeFilename = ini.ReadBool(kCaption, "IncludeFilename", d.IncludeFilename);
  s.IncludePath = ini.ReadBool(kCaption, "Filepath", d.IncludePath);
  s.IncludeExt = ini.ReadBool(kCaption, "FileExt", d.IncludeExt);
  s.IncludeAdditionalText = ini.ReadBool(kCaption, "IncludeAdditionalText", d.IncludeAdditionalText);
  s.AdditionalText = ini.ReadString(kCaption, "AddtionalText", d.AdditionalText);
  s.FontName = ini.ReadString(kCaption, "FontName", d.FontName);
  s.FontSize = ini.ReadInteger(kCaption, "FontSize", d.FontSize);
  s.FontColor =
      static_cast<uint32_t>(ini.ReadInteger(kCaption, "FontColor", static_cast<int32_t>(d.FontColor)));
  s.FontBold = ini.ReadBool(kCaption, "FontBold", d.FontBold);
  s.FontItalic = ini.ReadBool(kCaption, "FontItalic", d.FontItalic);
  s.FontUnderline = ini.ReadBool(kCaption, "FontUnderline", d.FontUnderline);
  s.FontStrikeout = ini.ReadBool(kCaption, "FontStrikeout", d.FontStrikeout);
  s.MouseMove = ini.ReadBool(kSet, "MouseMove", d.MouseMove);
  s.MousePress = ini.ReadBool(kSet, "MousePress", d.MousePress);
  s.KeyboardPress = ini.ReadBool(kSet, "KeyboardPress", d.KeyboardPress);
}

void LoadSettings(SaverContext& ctx, const std::string& exePath) {
  ComputeLocation(ctx, exePath);
  LoadSettingsFile(ctx);
}

void LoadSettings() {
  LoadSettings(Saver(), platform::ExecutablePath());
}

void SaveSettings(SaverContext& ctx) {
  if (!ctx.Ini) ctx.Ini = std::make_unique<IniFile>(ctx.Location.SettingsFileName);
  IniFile& ini = *ctx.Ini;
  const TSaverSetting& s = ctx.Setting;
  ini.WriteBool(kSet, "StetchImage", s.Stretch);
  ini.WriteBool(kSet, "RandomImage", s.RandomImage);
  ini.WriteBool(kSet, "AllowReverseTransition", s.AllowReverseTransition);
  ini.WriteBool(kSet, "ClearOldImage", s.ClearOldImage);
  ini.WriteBool(kSet, "PlayMusic", s.PlayMusic);
  ini.WriteBool(kSet, "RandomMusic", s.RandomMusic);
  ini.WriteBool(kSet, "LoopMusic", s.LoopMusic);
  ini.WriteInteger(kSet, "ImageInterval", s.ImageInterval);
  ini.WriteInteger(kSet, "BackgroundColor", static_cast<int32_t>(s.BackgroundColor));
  ini.WriteInteger(kSet, "EffectSpeed", s.EffectSpeed);
  ini.WriteString(kSet, "PicturePath", s.PicturePath);
  ini.WriteString(kSet, "MusicPath", s.MusicPath);
  ini.WriteBool(kCaption, "ForceHide", s.ForceHide);
  ini.WriteInteger(kCaption, "Position", s.CaptionPosition);
  ini.WriteInteger(kCaption, "X", s.CaptionX);
  ini.WriteInteger(kCaption, "Y", s.CaptionY);
  ini.WriteBool(kCaption, "IncludeFilename", s.IncludeFilename);
  ini.WriteBool(kCaption, "Filepath", s.IncludePath);
  ini.WriteBool(kCaption, "FileExt", s.IncludeExt);
  ini.WriteBool(kCaption, "IncludeAdditionalText", s.IncludeAdditionalText);
  ini.WriteString(kCaption, "AddtionalText", s.AdditionalText);
  ini.WriteString(kCaption, "FontName", s.FontName);
  ini.WriteInteger(kCaption, "FontSize", s.FontSize);
  ini.WriteInteger(kCaption, "FontColor", static_cast<int32_t>(s.FontColor));
  ini.WriteBool(kCaption, "FontBold", s.FontBold);
  ini.WriteBool(kCaption, "FontItalic", s.FontItalic);
  ini.WriteBool(kCaption, "FontUnderline", s.FontUnderline);
  ini.WriteBool(kCaption, "FontStrikeout", s.FontStrikeout);
  ini.WriteBool(kSet, "MouseMove", s.MouseMove);
  ini.WriteBool(kSet, "MousePress", s.MousePress);
  ini.WriteBool(kSet, "KeyboardPress", s.KeyboardPress);
}

void SaveSettings() {
  SaveSettings(Saver());
}

}  // namespace dorix
