/*
 * Holds the table of option controls and converts between the saver settings record and the
 * per-row values OptionValues keeps. LoadFrom and StoreTo walk the table in order and route each
 * row by kind. Text rows go through texts_ and the font row through CaptionFont. Every other row
 * goes through numbers_, with ReadNumber/WriteNumber and ControlNumber/SettingNumber doing the
 * mapping. The accessors find a row by control name through Row, which throws on an unknown name
 * or a kind the call does not accept.
 */
#include "builder/project/OptionBindings.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "runtime/SettingsFields.h"
#include "widgets/SpinValue.h"

namespace dorix::builder {

namespace {

using K = BindingKind;

constexpr std::string_view kImage = "Image Options";
constexpr std::string_view kMusic = "Music Options";
constexpr std::string_view kEffect = "Effect Options";
constexpr std::string_view kExit = "Saver Exit Options";
// PageOf compares a row's Sheet with this name only; any other sheet name places the row on the
// Options page.
constexpr std::string_view kEffectsPage = "Effects";

// clang-format off
constexpr std::array<OptionBinding, 30> kBindings = {{
    {kImage,  "OriginalRadio",      "Original Size",                         "Set",     "StetchImage",            K::Radio, 0},
    {kImage,  "StretchRadio",       "Stretch To Screen",                     "Set",     "StetchImage",            K::Radio, 1},
    {kImage,  "NormalizeRadio",     "In order",                              "Set",     "RandomImage",            K::Radio, 0},
    {kImage,  "RandomizeRadio",     "Shuffle",                               "Set",     "RandomImage",            K::Radio, 1},
    {kEffect, "ReverseCheck",       "Allow reverse drawing procedure",       "Set",     "AllowReverseTransition", K::Check},
    {kEffect, "ClearOldCheck",      "Clear old image before drawing",        "Set",     "ClearOldImage",          K::Check},
    {kEffect, "BackcolorCb",        "Background Color: ",                    "Set",     "BackgroundColor",        K::Colour},
    {kEffect, "IntervalEdit",       "Redraw Interval (secs):",               "Set",     "ImageInterval",          K::Spin, 0, 1, 10},
    {kEffect, "EveryMonitorCheck",  "Show on every monitor",                 "Set",     "EveryMonitor",           K::Check},
    {kEffectsPage, "SpeedScrollBar", "Speed:",                               "Set",     "EffectSpeed",            K::Speed, 0, 0, 4},
    {kMusic,  "PlayMusicCheck",     "Play background music in screen saver", "Set",     "PlayMusic",              K::Check},
    {kMusic,  "RandomMusicCheck",   "Shuffle Play",                          "Set",     "RandomMusic",            K::Check},
    {kMusic,  "LoopMusicCheck",     "Loop Play",                             "Set",     "LoopMusic",              K::Check},
    {kImage,  "CaptionOffRadio",    "Off",                                   "Caption", "Position",               K::Radio, 0},
    {kImage,  "BelowImageRadio",    "Below Image",                           "Caption", "Position",               K::Radio, 1},
    {kImage,  "AboveImageRadio",    "Above Image",                           "Caption", "Position",               K::Radio, 2},
    {kImage,  "BottomScreenRadio",  "Bottom of Screen",                      "Caption", "Position",               K::Radio, 3},
    {kImage,  "TopScreenRadio",     "Top of Screen",                         "Caption", "Position",               K::Radio, 4},
    {kImage,  "FixedRadio",         "Fixed:   X                    Y",       "Caption", "Position",               K::Radio, 5},
    {kImage,  "XSpin",              "",                                      "Caption", "X",                      K::Spin, 0, 0, 5000},
    {kImage,  "YSpin",              "",                                      "Caption", "Y",                      K::Spin, 0, 0, 5000},
    {kImage,  "FilenameCheck",      "Filename, includes:",                   "Caption", "IncludeFilename",        K::Check},
    {kImage,  "PathCheck",          "Path",                                  "Caption", "Filepath",               K::Check},
    {kImage,  "ExtensionCheck",     "Extension",                             "Caption", "FileExt",                K::Check},
    {kImage,  "AdditionalTextCheck", "Additional Text:",                      "Caption", "IncludeAdditionalText",  K::Check},
    {kImage,  "ImageCaptionEdit",   "",                                      "Caption", "AddtionalText",          K::Text},
    {kImage,  "FontLabel",          "C&aption Font...",                      "Caption", "FontName",               K::Font},
    {kExit,   "MouseMoveCheck",     "Mouse Move Event",                      "Set",     "MouseMove",              K::Check},
    {kExit,   "MousePressCheck",    "Mouse Button Press",                    "Set",     "MousePress",             K::Check},
    {kExit,   "KeyboardCheck",      "Keyboard Button Press",                 "Set",     "KeyboardPress",          K::Check},
}};
// clang-format on

const SettingsField& Field(std::string_view key) {
  const SettingsField* field = FindSettingsField(key);
  // Every row's Key passes through here on LoadFrom and StoreTo. A key unknown to the settings
  // fields therefore throws already in the OptionValues constructor.
  if (!field) throw std::invalid_argument("no setting " + std::string(key));
  return *field;
}

// Check marks and radio groups hold 0/1 or the chosen value; colours their bit pattern.
int32_t ReadNumber(const SaverSetting& setting, std::string_view key) {
  const SettingsField& field = Field(key);
  // A Bool field reads as exactly 1 or 0, whatever kind of row binds it.
  if (field.Kind() == SettingKind::Bool) return GetBool(setting, field) ? 1 : 0;
  return static_cast<int32_t>(GetNumber(setting, field));
}

void WriteNumber(SaverSetting& setting, std::string_view key, int32_t value) {
  const SettingsField& field = Field(key);
  if (field.Kind() == SettingKind::Bool) {
    SetBool(setting, field, value != 0);
  } else {
    // A Colour value is converted to uint32_t, which keeps its bit pattern: -1 is stored as
    // 0xFFFFFFFF.
    SetNumber(setting, field, field.Kind() == SettingKind::Colour ? static_cast<uint32_t>(value) : value);
  }
}

// What a control holds for a setting's number, and back: spins keep within their range,
// and the speed bar runs the other way (position 4 is EffectSpeed 1).
int32_t ControlNumber(const OptionBinding& b, int32_t setting) {
  switch (b.Kind) {
    case K::Spin:
      // For example, a record X of 6000 shows as 5000 in XSpin.
      return std::clamp(setting, b.Min, b.Max);
    case K::Speed:
      // EffectSpeed 1 gives position 4 and EffectSpeed 3 gives 2. EffectSpeed 0 gives 5, clamped
      // to 4; EffectSpeed 7 gives -2, clamped to 0.
      return std::clamp(5 - setting, b.Min, b.Max);
    default:
      return setting;
  }
}
int32_t SettingNumber(const OptionBinding& b, int32_t control) {
  // No clamp on the way back. Because the stored speed position is already kept within 0..4,
  // EffectSpeed comes out as 1..5.
  return b.Kind == K::Speed ? 5 - control : control;
}

}  // namespace

std::span<const OptionBinding> OptionBindings() {
  // The span views the namespace-scope array, so it and the pointers taken from it stay valid for
  // the program's lifetime.
  return kBindings;
}

// Linear search by control name that returns the first matching row.
const OptionBinding* FindBinding(std::string_view control) {
  const auto it = std::find_if(kBindings.begin(), kBindings.end(),
                               [&](const OptionBinding& b) { return b.Control == control; });
  return it == kBindings.end() ? nullptr : &*it;
}

std::vector<const OptionBinding*> RadioGroup(std::string_view key) {
  std::vector<const OptionBinding*> group;
  // A key with no radio rows gives an empty vector.
  for (const OptionBinding& b : kBindings)
    if (b.Kind == K::Radio && b.Key == key) group.push_back(&b);
  return group;
}

OptionPage PageOf(const OptionBinding& row) {
  return row.Sheet == kEffectsPage ? OptionPage::Effects : OptionPage::Options;
}

CaptionFont CaptionFont::From(const SaverSetting& setting) {
  return {setting.FontName,   setting.FontSize,      setting.FontColor,    setting.FontBold,
          setting.FontItalic, setting.FontUnderline, setting.FontStrikeout};
}

void CaptionFont::StoreTo(SaverSetting& setting) const {
  setting.FontName = Name;
  setting.FontSize = Size;
  setting.FontColor = Color;
  setting.FontBold = Bold;
  setting.FontItalic = Italic;
  setting.FontUnderline = Underline;
  setting.FontStrikeout = Strikeout;
}

// Both vectors get one slot per table row, so the index from Row addresses either. Loading a
// default-constructed record then gives every slot its default.
OptionValues::OptionValues() : numbers_(kBindings.size(), 0), texts_(kBindings.size()) {
  LoadFrom(SaverSetting{});
}

size_t OptionValues::Row(std::string_view control, std::initializer_list<BindingKind> kinds) const {
  const OptionBinding* b = FindBinding(control);
  if (!b || std::find(kinds.begin(), kinds.end(), b->Kind) == kinds.end())
    throw std::invalid_argument("no option control " + std::string(control) + " of that kind");
  // The row index is the pointer's offset into kBindings.
  return static_cast<size_t>(b - kBindings.data());
}

void OptionValues::LoadFrom(const SaverSetting& setting) {
  for (size_t i = 0; i < kBindings.size(); ++i) {
    const OptionBinding& b = kBindings[i];
    if (b.Kind == K::Text) {
      texts_[i] = GetText(setting, Field(b.Key));
    } else if (b.Kind == K::Font) {
      // The one font row reads all seven font fields at once.
      font_ = CaptionFont::From(setting);
    } else {
      // Every radio row of a group reads the same key, so all slots of the group hold the
      // setting's value. With Position 2, all six caption radio slots hold 2, and Checked is true
      // only for AboveImageRadio.
      numbers_[i] = ControlNumber(b, ReadNumber(setting, b.Key));
    }
  }
}

void OptionValues::StoreTo(SaverSetting& setting) const {
  for (size_t i = 0; i < kBindings.size(); ++i) {
    const OptionBinding& b = kBindings[i];
    if (b.Kind == K::Text) {
      dorix::SetText(setting, Field(b.Key), texts_[i]);
    } else if (b.Kind == K::Font) {
      font_.StoreTo(setting);
    } else {
      // A radio group writes its key once per row. SetChecked keeps all slots of a group equal, so
      // these writes agree.
      WriteNumber(setting, b.Key, SettingNumber(b, numbers_[i]));
    }
  }
}

bool OptionValues::Checked(std::string_view control) const {
  const size_t i = Row(control, {K::Check, K::Radio});
  const OptionBinding& b = kBindings[i];
  // A radio is checked when its group's shared value equals the value this button stands for.
  return b.Kind == K::Check ? numbers_[i] != 0 : numbers_[i] == b.Value;
}

void OptionValues::SetChecked(std::string_view control, bool checked) {
  const size_t i = Row(control, {K::Check, K::Radio});
  const OptionBinding& b = kBindings[i];
  if (b.Kind == K::Check) {
    numbers_[i] = checked ? 1 : 0;
    return;
  }
  // Unchecking a radio leaves the group's value, and so its checked button, unchanged.
  if (!checked) return;
  // Every slot of the group takes this button's value. Checking FixedRadio, for example, sets all
  // six Position slots to 5.
  for (size_t j = 0; j < kBindings.size(); ++j)
    if (kBindings[j].Kind == K::Radio && kBindings[j].Key == b.Key) numbers_[j] = b.Value;
}

int32_t OptionValues::Number(std::string_view control) const {
  return numbers_[Row(control, {K::Spin, K::Speed, K::Colour})];
}

void OptionValues::SetNumber(std::string_view control, int32_t value) {
  const size_t i = Row(control, {K::Spin, K::Speed, K::Colour});
  const OptionBinding& b = kBindings[i];
  // Colour rows have Min and Max both 0, so clamping them would zero the colour.
  numbers_[i] = b.Kind == K::Colour ? value : std::clamp(value, b.Min, b.Max);
}

void OptionValues::SetSpinText(std::string_view control, std::string_view text) {
  const size_t i = Row(control, {K::Spin});
  // widgets::SpinValue turns the typed text into a number, given the row's range.
  numbers_[i] = widgets::SpinValue(text, kBindings[i].Min, kBindings[i].Max);
}

const std::string& OptionValues::Text(std::string_view control) const {
  return texts_[Row(control, {K::Text})];
}

void OptionValues::SetText(std::string_view control, std::string text) {
  texts_[Row(control, {K::Text})] = std::move(text);
}

}  // namespace dorix::builder
