#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/Settings.h"

namespace dorix {

// The options of SaverSetting that live under "Set" and "Caption", as one table: the
// section and key the settings file spells (odd spellings such as "StetchImage",
// "Filepath" and "AddtionalText" included), the member, what it holds, and its default.
// LoadSettings, SaveSettings, the record's defaults, dorixtool's JSON and the builder's
// option bindings all read this table; the media lists and the transitions have
// sections of their own (runtime/ProjectSections.h).

// What a field holds and how the file writes it: "1"/"0"; signed decimal; a colour
// 0x00BBGGRR in decimal; text as it is; the caption position 0..5, anything else off.
enum class SettingKind { Bool, Int, Colour, String, CaptionPosition };

// Who writes a field: SaveSettings (the builder's save, a built saver's OK button);
// SaveSettings once the field is used, for a key newer than the files already out
// there (written when it is not at its default or the file has it already, so a file
// from before it stays as it was); or only the build, which gives a built saver its
// author and web site.
enum class SettingWriter { SaveSettings, SaveSettingsOnceUsed, Build };

struct SettingsField {
  // The alternatives follow the order of SettingKind.
  using Member = std::variant<bool SaverSetting::*, int32_t SaverSetting::*, uint32_t SaverSetting::*,
                              std::string SaverSetting::*, CaptionAnchor SaverSetting::*>;
  using Value = std::variant<bool, int32_t, uint32_t, std::string_view, CaptionAnchor>;

  std::string_view section;
  std::string_view key;
  std::string_view name;  // the member's name, also its name in dorixtool's JSON
  Member member;
  Value def;
  SettingWriter writer;

  SettingKind Kind() const { return static_cast<SettingKind>(member.index()); }
};

// Every row, in the order SaveSettings writes them (which fixes the order of the keys
// in a file the program creates).
std::span<const SettingsField> SettingsFields();
// The row of a key (keys are unique over both sections), or nullptr.
const SettingsField* FindSettingsField(std::string_view key);

// Typed access for bindings. Each throws std::bad_variant_access when the field is of
// another kind: GetBool/SetBool for Bool; GetNumber/SetNumber for Int, Colour and
// CaptionPosition (a position outside 0..5 is stored as cpOff); GetText/SetText for
// String.
bool GetBool(const SaverSetting& s, const SettingsField& f);
void SetBool(SaverSetting& s, const SettingsField& f, bool value);
int64_t GetNumber(const SaverSetting& s, const SettingsField& f);
void SetNumber(SaverSetting& s, const SettingsField& f, int64_t value);
const std::string& GetText(const SaverSetting& s, const SettingsField& f);
void SetText(SaverSetting& s, const SettingsField& f, std::string value);

void ResetField(SaverSetting& s, const SettingsField& f);
bool AtDefault(const SaverSetting& s, const SettingsField& f);
// A missing key or a value that is not a number gives the default.
void ReadField(const IniFile& ini, SaverSetting& s, const SettingsField& f);
// Throws IniWriteError when the file cannot be written.
void WriteField(IniFile& ini, const SaverSetting& s, const SettingsField& f);

}  // namespace dorix
