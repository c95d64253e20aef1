#pragma once

// The Options page of a built saver's settings dialog as one table, control to settings
// field, and the state its controls hold, free of any widget. The dialog creates its
// controls from the table and moves values through DistributeOptions; nothing else
// names a field.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Settings.h"

namespace dorix {

enum class DistributeKind {
  Radio,   // one radio button of a pair: checked exactly when the field == Value
  Colour,  // colour box: 0x00BBGGRR
  Spin,    // integer editor Min..Max
  Check,   // check box: checked when the field == Value, and stores Value or its opposite
};

// When a check box is offered (enabled). One that is not keeps its unchecked state and
// stores that, which shows no difference: there is no music, or no caption position.
enum class DistributeOffer { Always, WithMusic, WithCaption };

struct DistributeControl {
  std::string_view Control;  // component name (the dialog's objectName)
  std::string_view Caption;  // the control's text, or the label beside it
  std::string_view Key;      // settings key, as runtime/SettingsFields spells it
  DistributeKind Kind;
  int32_t Value = 1;  // Radio: the value the button stands for; Check: the field's value
                      // when checked (0 for "Show Image Caption": captions not hidden)
  int32_t Min = 0;    // Spin: range
  int32_t Max = 0;
  DistributeOffer Offer = DistributeOffer::Always;
};

// Every control of the Options page, in the order the dialog shows them: the two check
// boxes last, so that each is enabled before its mark is set.
std::span<const DistributeControl> DistributeControls();
// The row of a control; an unknown name throws std::invalid_argument (a programming
// error, not user input).
const DistributeControl& DistributeControlNamed(std::string_view control);

// What the Options page's controls hold, one entry per row of DistributeControls().
class DistributeOptions {
 public:
  DistributeOptions();  // nothing checked, every number 0, every box offered

  // Radio and Check: the mark.
  bool Checked(std::string_view control) const;
  void SetChecked(std::string_view control, bool checked);
  // Every kind: the value; a mark as 0 or 1 (any other number is checked), a colour's
  // bits.
  int64_t Number(std::string_view control) const;
  void SetNumber(std::string_view control, int64_t value);
  bool Offered(std::string_view control) const;

  bool operator==(const DistributeOptions&) const = default;

 private:
  friend DistributeOptions OptionsFromSettings(const SaverSetting& setting);
  std::vector<int64_t> values_;  // marks as 0/1
  std::vector<bool> offered_;
};

// The controls for the settings: each radio checked by its value, each number as the
// field holds it, each check box offered by its condition and marked only when offered.
DistributeOptions OptionsFromSettings(const SaverSetting& setting);

// Stores every control into its field: a checked radio its value, a check box its value
// when checked and the opposite when not (offered or not), the numbers as they are.
void StoreOptions(const DistributeOptions& options, SaverSetting& setting);

// The text of "readme.txt" in the installation folder (its name found ignoring case),
// with line ends as LF; empty when there is none or it cannot be read.
std::string ReadmeText(const SaverLocation& location);

}  // namespace dorix
