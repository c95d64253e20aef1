/*
 * Describes each Set and Caption option of SaverSetting as one row of a compile-time table (ini
 * section, key, name, member pointer, default, writer), and moves values between the struct and an
 * IniFile by switching on each row's kind. The SaverSetting constructor resets every row,
 * LoadSettingsFile reads every row, and SaveSettings writes each row as its writer says. The
 * member pointer and default sit in variants, and each accessor takes them out by type with
 * std::get, which throws std::bad_variant_access when a row holds another type.
 */
#include "runtime/SettingsFields.h"

#include <array>
#include <type_traits>

namespace dorix {

namespace {

using S = SaverSetting;
constexpr SettingWriter kSave = SettingWriter::SaveSettings;

// A row whose default has the member's own type (text for a string member).
template <class T, class D>
constexpr SettingsField Row(std::string_view section, std::string_view key, std::string_view name,
                            T S::*member, D def, SettingWriter writer = kSave) {
  using Stored = std::conditional_t<std::is_same_v<T, std::string>, std::string_view, T>;
  // Numeric defaults must match the member's type exactly: a default of 0 for a uint32_t member
  // does not compile, which is why BackgroundColor's is written 0u. A string member stores its
  // default as a string_view, so a literal such as "" is accepted.
  static_assert(
      std::is_same_v<D, T> || (std::is_same_v<Stored, std::string_view> && std::is_convertible_v<D, Stored>),
      "a default of another type than its member");
  // The default goes into the variant as the Stored type, which is the type ResetField, AtDefault
  // and ReadField later std::get it by (string_view for text members).
  return {section, key, name, member, SettingsField::Value(std::in_place_type<Stored>, def), writer};
}

constexpr std::string_view kSet = "Set";
constexpr std::string_view kCaption = "Caption";

// Rows in the order SaveSettings writes them; Author and Website only the build writes.
constexpr std::array kFields{
    Row(kSet, "StetchImage", "Stretch", &S::Stretch, false),
    Row(kSet, "RandomImage", "RandomImage", &S::RandomImage, true),
    Row(kSet, "AllowReverseTransition", "AllowReverseTransition", &S::AllowReverseTransition, false),
    Row(kSet, "ClearOldImage", "ClearOldImage", &S::ClearOldImage, false),
    Row(kSet, "PlayMusic", "PlayMusic", &S::PlayMusic, true),
    Row(kSet, "RandomMusic", "RandomMusic", &S::RandomMusic, false),
    Row(kSet, "LoopMusic", "LoopMusic", &S::LoopMusic, false),
    Row(kSet, "ImageInterval", "ImageInterval", &S::ImageInterval, 3),
    Row(kSet, "BackgroundColor", "BackgroundColor", &S::BackgroundColor, 0u),
    Row(kSet, "EffectSpeed", "EffectSpeed", &S::EffectSpeed, 3),
    Row(kSet, "PicturePath", "PicturePath", &S::PicturePath, ""),
    Row(kSet, "MusicPath", "MusicPath", &S::MusicPath, ""),
    Row(kSet, "Author", "Author", &S::Author, "", SettingWriter::Build),
    Row(kSet, "Website", "Website", &S::Website, "", SettingWriter::Build),
    Row(kCaption, "ForceHide", "ForceHide", &S::ForceHide, false),
    Row(kCaption, "Position", "CaptionPosition", &S::CaptionPosition, cpOff),
    Row(kCaption, "X", "CaptionX", &S::CaptionX, 10),
    Row(kCaption, "Y", "CaptionY", &S::CaptionY, 10),
    Row(kCaption, "IncludeFilename", "IncludeFilename", &S::IncludeFilename, true),
    Row(kCaption, "Filepath", "IncludePath", &S::IncludePath, false),
    Row(kCaption, "FileExt", "IncludeExt", &S::IncludeExt, false),
    Row(kCaption, "IncludeAdditionalText", "IncludeAdditionalText", &S::IncludeAdditionalText, true),
    Row(kCaption, "AddtionalText", "AdditionalText", &S::AdditionalText, ""),
    Row(kCaption, "FontName", "FontName", &S::FontName, "MS Sans Serif"),
    Row(kCaption, "FontSize", "FontSize", &S::FontSize, 9),
    Row(kCaption, "FontColor", "FontColor", &S::FontColor, 16777215u),
    Row(kCaption, "FontBold", "FontBold", &S::FontBold, false),
    Row(kCaption, "FontItalic", "FontItalic", &S::FontItalic, false),
    Row(kCaption, "FontUnderline", "FontUnderline", &S::FontUnderline, false),
    Row(kCaption, "FontStrikeout", "FontStrikeout", &S::FontStrikeout, false),
    Row(kSet, "MouseMove", "MouseMove", &S::MouseMove, true),
    Row(kSet, "MousePress", "MousePress", &S::MousePress, true),
    Row(kSet, "KeyboardPress", "KeyboardPress", &S::KeyboardPress, true),
    Row(kSet, "EveryMonitor", "EveryMonitor", &S::EveryMonitor, false, SettingWriter::SaveSettingsOnceUsed),
};

// A stored number outside cpOff..cpFixed becomes cpOff instead of being cast to a value the
// enumeration does not name.
CaptionAnchor ToCaptionPosition(int64_t value) {
  return value >= cpOff && value <= cpFixed ? static_cast<CaptionAnchor>(value) : cpOff;
}

// Both overloads dereference the row's member pointer for type T, so asking for the wrong T throws
// from std::get instead of touching another member.
template <class T>
T& Ref(SaverSetting& s, const SettingsField& f) {
  return s.*std::get<T S::*>(f.member);
}
template <class T>
const T& Ref(const SaverSetting& s, const SettingsField& f) {
  return s.*std::get<T S::*>(f.member);
}

std::string Str(std::string_view v) {
  return std::string(v);
}

}  // namespace

// The span is in the table's order, which is the order SaveSettings writes the keys in.
std::span<const SettingsField> SettingsFields() {
  return kFields;
}

// Searches by ini key, not by the name column: "X" finds CaptionX. Returns null when no row has
// that key.
const SettingsField* FindSettingsField(std::string_view key) {
  for (const SettingsField& f : kFields)
    if (f.key == key) return &f;
  return nullptr;
}

bool GetBool(const SaverSetting& s, const SettingsField& f) {
  return Ref<bool>(s, f);
}

void SetBool(SaverSetting& s, const SettingsField& f, bool value) {
  Ref<bool>(s, f) = value;
}

// Widens every numeric kind to int64_t, so that one comparison serves all three; a colour such as
// 16777215 stays positive here. A Bool or String row throws.
int64_t GetNumber(const SaverSetting& s, const SettingsField& f) {
  switch (f.Kind()) {
    case SettingKind::Int:
      return Ref<int32_t>(s, f);
    case SettingKind::Colour:
      return Ref<uint32_t>(s, f);
    case SettingKind::CaptionPosition:
      return Ref<CaptionAnchor>(s, f);
    default:
      throw std::bad_variant_access();
  }
}

// Narrows back to the member's type; a value beyond 32 bits keeps only its low 32 bits, and a
// caption position is range-checked by ToCaptionPosition.
void SetNumber(SaverSetting& s, const SettingsField& f, int64_t value) {
  switch (f.Kind()) {
    case SettingKind::Int:
      Ref<int32_t>(s, f) = static_cast<int32_t>(value);
      break;
    case SettingKind::Colour:
      Ref<uint32_t>(s, f) = static_cast<uint32_t>(value);
      break;
    case SettingKind::CaptionPosition:
      Ref<CaptionAnchor>(s, f) = ToCaptionPosition(value);
      break;
    default:
      throw std::bad_variant_access();
  }
}

const std::string& GetText(const SaverSetting& s, const SettingsField& f) {
  return Ref<std::string>(s, f);
}

void SetText(SaverSetting& s, const SettingsField& f, std::string value) {
  Ref<std::string>(s, f) = std::move(value);
}

// The SaverSetting constructor calls this for every row, so each Set and Caption member starts at
// this table's default.
void ResetField(SaverSetting& s, const SettingsField& f) {
  switch (f.Kind()) {
    case SettingKind::Bool:
      SetBool(s, f, std::get<bool>(f.def));
      break;
    case SettingKind::Int:
      SetNumber(s, f, std::get<int32_t>(f.def));
      break;
    case SettingKind::Colour:
      SetNumber(s, f, std::get<uint32_t>(f.def));
      break;
    case SettingKind::String:
      SetText(s, f, Str(std::get<std::string_view>(f.def)));
      break;
    case SettingKind::CaptionPosition:
      SetNumber(s, f, std::get<CaptionAnchor>(f.def));
      break;
  }
}

// SaveSettings uses this for SaveSettingsOnceUsed rows: EveryMonitor is written only once it is
// true or its key is already in the file.
bool AtDefault(const SaverSetting& s, const SettingsField& f) {
  switch (f.Kind()) {
    case SettingKind::Bool:
      return GetBool(s, f) == std::get<bool>(f.def);
    case SettingKind::Int:
      return GetNumber(s, f) == std::get<int32_t>(f.def);
    case SettingKind::Colour:
      return GetNumber(s, f) == std::get<uint32_t>(f.def);
    case SettingKind::String:
      return GetText(s, f) == std::get<std::string_view>(f.def);
    case SettingKind::CaptionPosition:
      return GetNumber(s, f) == std::get<CaptionAnchor>(f.def);
  }
  return false;
}

void ReadField(const IniFile& ini, SaverSetting& s, const SettingsField& f) {
  const std::string section = Str(f.section), key = Str(f.key);
  switch (f.Kind()) {
    case SettingKind::Bool:
      SetBool(s, f, ini.ReadBool(section, key, std::get<bool>(f.def)));
      break;
    case SettingKind::Int:
      SetNumber(s, f, ini.ReadInteger(section, key, std::get<int32_t>(f.def)));
      break;
    // A colour round-trips through signed storage by its bits: a stored -1 is read back as
    // 0xFFFFFFFF, and the default 16777215 passes through unchanged.
    case SettingKind::Colour:
      // Colours are stored as signed decimal; the bits are the colour.
      SetNumber(s, f,
                static_cast<uint32_t>(
                    ini.ReadInteger(section, key, static_cast<int32_t>(std::get<uint32_t>(f.def)))));
      break;
    case SettingKind::String:
      SetText(s, f, ini.ReadString(section, key, Str(std::get<std::string_view>(f.def))));
      break;
    case SettingKind::CaptionPosition:
      // The integer read is not range-checked here; SetNumber turns any value outside
      // cpOff..cpFixed into cpOff.
      SetNumber(s, f, ini.ReadInteger(section, key, std::get<CaptionAnchor>(f.def)));
      break;
  }
}

void WriteField(IniFile& ini, const SaverSetting& s, const SettingsField& f) {
  const std::string section = Str(f.section), key = Str(f.key);
  switch (f.Kind()) {
    case SettingKind::Bool:
      ini.WriteBool(section, key, GetBool(s, f));
      break;
    case SettingKind::Int:
    case SettingKind::Colour:
    case SettingKind::CaptionPosition:
      // All three numeric kinds are written as int32, so a colour above 0x7FFFFFFF is stored
      // negative, and ReadField's cast restores the same bits.
      ini.WriteInteger(section, key, static_cast<int32_t>(GetNumber(s, f)));
      break;
    case SettingKind::String:
      ini.WriteString(section, key, GetText(s, f));
      break;
  }
}

}  // namespace dorix
