#pragma once

// The option controls of the builder and the settings they edit, as one table that the
// window walks to create and bind its controls, and OptionValues, the state those
// controls hold, free of any widget.
//
// A row is one control. Radio buttons of one setting share its key and each stands for
// one value (OriginalRadio 0 / StretchRadio 1 for "StetchImage"; the six caption radios
// 0..5 for "Position"). The font row edits the seven caption font keys together.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/Settings.h"

namespace dorix::builder {

enum class BindingKind {
  Check,   // check box: the boolean setting
  Radio,   // one radio button of a group: checked exactly when the setting == Value
  Colour,  // colour box: 0x00BBGGRR
  Spin,    // integer editor Min..Max: a value from the record is clamped, a text that is
           // not a whole number reads as Min
  Speed,   // speed bar, positions 0..4: EffectSpeed = 5 - position (4 is the fastest)
  Text,    // one-line text
  Font,    // the caption font: name, size, colour and four style flags
};

struct OptionBinding {
  std::string_view Sheet;    // where the control sits: an Options sheet, or "Effects"
                             // for the Effects page (see PageOf)
  std::string_view Control;  // component name (the window's objectName)
  std::string_view Caption;  // text in the window; empty where the control has none
  std::string_view Section;  // "Set" or "Caption"
  std::string_view Key;      // settings key, spelt as the settings file spells it
  BindingKind Kind;
  int32_t Value = 0;  // Radio: the value this button stands for
  int32_t Min = 0;    // Spin: range; Speed: 0..4
  int32_t Max = 0;
};

// Every option control, in the order of the Options page.
std::span<const OptionBinding> OptionBindings();
// The row of a control, or nullptr.
const OptionBinding* FindBinding(std::string_view control);
// The radio rows sharing key, in table order.
std::vector<const OptionBinding*> RadioGroup(std::string_view key);

// The builder's page that holds a row's control, as its sheet says: the Effects page for
// the speed bar, the Options page for every row on one of its sheets.
enum class OptionPage { Options, Effects };
OptionPage PageOf(const OptionBinding& row);

struct CaptionFont {
  std::string Name;
  int32_t Size = 9;
  uint32_t Color = 0xFFFFFF;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strikeout = false;
  bool operator==(const CaptionFont&) const = default;

  // The seven caption font keys of the record, read and written together.
  static CaptionFont From(const SaverSetting& setting);
  void StoreTo(SaverSetting& setting) const;
};

// What the option controls hold. Control names are those of OptionBindings(); a name of
// another kind than the call expects, or unknown, throws std::invalid_argument (a
// programming error, not user input).
class OptionValues {
 public:
  OptionValues();  // the values a default record gives

  // Every control from the record (spins clamped, speed position 5 - EffectSpeed kept
  // within 0..4, the radio of CaptionPosition checked).
  void LoadFrom(const SaverSetting& setting);
  // Every control into the record (EffectSpeed = 5 - position; font style flags from
  // the font). Lists, effects, paths, Author, Website and ForceHide are not touched.
  void StoreTo(SaverSetting& setting) const;

  // Check: its mark. Radio: whether this button is the checked one of its group.
  bool Checked(std::string_view control) const;
  // Radio: checking one unchecks the others of its group; unchecking is ignored (a
  // group always has one button checked).
  void SetChecked(std::string_view control, bool checked);

  // Spin: value; Speed: position; Colour: colour.
  int32_t Number(std::string_view control) const;
  // Spin: clamped into its range; Speed: clamped into 0..4.
  void SetNumber(std::string_view control, int32_t value);
  // Spin: the text typed into the editor, by the not-a-number rule.
  void SetSpinText(std::string_view control, std::string_view text);

  // Text rows.
  const std::string& Text(std::string_view control) const;
  void SetText(std::string_view control, std::string text);

  const CaptionFont& Font() const { return font_; }
  void SetFont(CaptionFont font) { font_ = std::move(font); }

  bool operator==(const OptionValues&) const = default;

 private:
  size_t Row(std::string_view control, std::initializer_list<BindingKind> kinds) const;
  // One slot per row: marks, radio groups (the value, kept in every row of the group),
  // numbers. Text rows use texts_.
  std::vector<int32_t> numbers_;
  std::vector<std::string> texts_;
  CaptionFont font_;
};

}  // namespace dorix::builder
