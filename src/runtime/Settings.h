#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/CaptionPosition.h"
#include "base/FileName.h"
#include "platform/IniFile.h"

namespace dorix {

// Effect numbers 0..127.
using TransitionSet = std::bitset<128>;

// Every option of a slide show. Colours are 0x00BBGGRR. The options of "Set" and
// "Caption" take their keys and defaults from one table, runtime/SettingsFields.h.
struct SaverSetting {
  SaverSetting();  // every option at its default

  std::vector<std::string> PictureList;
  bool Stretch;
  bool RandomImage;
  bool AllowReverseTransition;
  bool ClearOldImage;
  int32_t ImageInterval;
  uint32_t BackgroundColor;
  std::string PicturePath;
  std::vector<std::string> MusicList;
  bool PlayMusic;
  bool RandomMusic;
  bool LoopMusic;
  std::string MusicPath;
  int32_t EffectSpeed;
  TransitionSet EnabledTransitions = DefaultTransitions();
  std::string Author;
  std::string Website;
  bool ForceHide;
  CaptionAnchor CaptionPosition;
  int32_t CaptionX;
  int32_t CaptionY;
  bool IncludeFilename;
  bool IncludePath;
  bool IncludeExt;
  bool IncludeAdditionalText;
  std::string AdditionalText;
  std::string FontName;
  int32_t FontSize;
  uint32_t FontColor;
  bool FontBold;
  bool FontItalic;
  bool FontUnderline;
  bool FontStrikeout;
  bool MouseMove;
  bool MousePress;
  bool KeyboardPress;
  // Every monitor runs a show of its own over the list, instead of the primary one
  // alone with the others covered.
  bool EveryMonitor;

  // 1..118 and 123..127: the rotations 119..122 are never on by default.
  static TransitionSet DefaultTransitions();
};

// Where the running saver lives. Folders end in '/'.
struct SaverLocation {
  std::string SaverName;
  std::string ExeDir;
  std::string InstallDir;
  // The settings file this user reads and writes.
  std::string SettingsFileName;
  // Where that file is the user's own copy (the program's folder is not theirs): the
  // file beside the program, read while the user has no copy; empty otherwise.
  std::string SharedSettingsFileName;
};

// The process-wide settings and the open settings file. The program has one
// (Saver()); tools and tests may make their own.
struct SaverContext {
  SaverSetting Setting;
  SaverLocation Location;
  std::unique_ptr<IniFile> Ini;
  // Keys of Pictures and Music that did not resolve in the last load.
  std::vector<std::string> MissingPictures;
  std::vector<std::string> MissingMusic;
};

SaverContext& Saver();

// Names of the run-time location for an executable at exePath: base name, folder,
// the short-name rule, the settings file (beside it, or in the user's configuration
// folder where its folder is not the user's, platform/ProgramFolders, with the one
// beside it to read until the user has their own), and the installation folder from
// the registry (kept as it was when no key opens, except that an installed program
// falls back to its own folder).
void ComputeLocation(SaverContext& ctx, const std::string& exePath);
// ctx.Ini, opened on ctx.Location.SettingsFileName (falling back to
// SharedSettingsFileName) when it is not open yet.
IniFile& OpenSettingsFile(SaverContext& ctx);
// Reads the settings file into ctx.Setting (opening it once).
void LoadSettingsFile(SaverContext& ctx);
// Both steps, for the running executable and the process-wide context.
void LoadSettings();
void LoadSettings(SaverContext& ctx, const std::string& exePath);

// Writes the Set and Caption options. Throws IniWriteError ("Unable to write to %s")
// at the first key that cannot be written; the keys before it stay written.
void SaveSettings();
void SaveSettings(SaverContext& ctx);

// The stored path itself, else its file name beside the executable, else in the
// installation's sample/ folder. On success path is replaced by the found one.
bool FindMediaFile(const SaverContext& ctx, std::string& path);
bool FindMediaFile(std::string& path);

// True when path names an existing regular file (links followed).
bool FileExists(const std::string& path);

// Names of the entries of folder matching mask (wildcards * and ?, ignoring case)
// that are not directories, in file-system order; without keepExtension each name
// is cut before its last dot.
void ListFilesByMask(std::string folder, const std::string& mask, std::vector<std::string>& list,
                     bool keepExtension);

}  // namespace dorix
