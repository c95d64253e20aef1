#include "runtime/Settings.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include "platform/ExePath.h"
#include "platform/ProgramFolders.h"
#include "platform/Registry.h"
#include "runtime/ProjectSections.h"
#include "runtime/SettingsFields.h"

namespace dorix {

namespace {

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The show takes the checked files that were found; the others it names as missing.
void LoadMediaSection(const SaverContext& ctx, MediaSection section, std::vector<std::string>& list,
                      std::vector<std::string>& missing) {
  list.clear();
  missing.clear();
  for (StoredMediaEntry& e : ReadMediaSection(ctx, section)) {
    if (!e.Found()) {
      missing.push_back(std::move(e.key));
    } else if (e.checked) {
      list.push_back(std::move(e.path));
    }
  }
}

}  // namespace

SaverSetting::SaverSetting() {
  for (const SettingsField& f : SettingsFields()) ResetField(*this, f);
}

TransitionSet SaverSetting::DefaultTransitions() {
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

void ListFilesByMask(std::string folder, const std::string& mask, std::vector<std::string>& list,
                     bool keepExtension) {
  list.clear();
  folder = WithSlash(folder);
  // Only * and ? are wildcards: brackets and backslashes in a name stand for themselves.
  std::string pattern;
  for (const char c : mask) {
    if (c == '[' || c == ']' || c == '\\') pattern += '\\';
    pattern += c;
  }
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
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

  // Beside the program, or the user's own folder where the program's is not theirs.
  const std::string settingsFolder = platform::SettingsFolder(loc.ExeDir);

  // Started under a mangled short name: the settings file of the real one tells it,
  // the user's own or the one beside the program.
  if (const size_t tilde = loc.SaverName.find('~'); tilde != std::string::npos) {
    std::vector<std::string> names;
    for (const std::string& folder : {settingsFolder, loc.ExeDir}) {
      if (names.empty()) ListFilesByMask(folder, loc.SaverName.substr(0, tilde) + "*.002", names, false);
    }
    if (!names.empty()) loc.SaverName = names.front();
  }
  loc.SettingsFileName = settingsFolder + loc.SaverName + ".002";
  // A saver laid down for every user (an administrator's, the package's demo) carries
  // its settings beside it: they are read until the user saves their own.
  loc.SharedSettingsFileName =
      settingsFolder == loc.ExeDir ? std::string() : loc.ExeDir + loc.SaverName + ".002";

  for (const std::string& key :
       {"Software\\Quillon\\" + loc.SaverName, std::string("Software\\Quillon\\DorixSaver")}) {
    if (registry::KeyExists(key)) {
      loc.InstallDir = WithSlash(registry::ReadString(key, "").value_or(""));
      break;
    }
  }
  // An installed program that no key points elsewhere (its first start) is its own
  // installation: Compile/ and sample/ are found there.
  if (loc.InstallDir.empty()) loc.InstallDir = platform::DefaultInstallFolder(loc.ExeDir);
}

IniFile& OpenSettingsFile(SaverContext& ctx) {
  if (!ctx.Ini) {
    ctx.Ini = std::make_unique<IniFile>(ctx.Location.SettingsFileName);
    ctx.Ini->SetFallback(ctx.Location.SharedSettingsFileName);
  }
  return *ctx.Ini;
}

void LoadSettingsFile(SaverContext& ctx) {
  const IniFile& ini = OpenSettingsFile(ctx);
  SaverSetting& s = ctx.Setting;

  LoadMediaSection(ctx, MediaSection::Pictures, s.PictureList, ctx.MissingPictures);
  LoadMediaSection(ctx, MediaSection::Music, s.MusicList, ctx.MissingMusic);
  s.EnabledTransitions = ReadEnabledTransitions(ini);
  for (const SettingsField& f : SettingsFields()) ReadField(ini, s, f);
}

void LoadSettings(SaverContext& ctx, const std::string& exePath) {
  ComputeLocation(ctx, exePath);
  LoadSettingsFile(ctx);
}

void LoadSettings() {
  LoadSettings(Saver(), platform::ExecutablePath());
}

void SaveSettings(SaverContext& ctx) {
  IniFile& ini = OpenSettingsFile(ctx);
  for (const SettingsField& f : SettingsFields()) {
    switch (f.writer) {
      case SettingWriter::SaveSettings:
        WriteField(ini, ctx.Setting, f);
        break;
      case SettingWriter::SaveSettingsOnceUsed:
        if (!AtDefault(ctx.Setting, f) || ini.ValueExists(std::string(f.section), std::string(f.key)))
          WriteField(ini, ctx.Setting, f);
        break;
      case SettingWriter::Build:
        break;
    }
  }
}

void SaveSettings() {
  SaveSettings(Saver());
}

}  // namespace dorix
