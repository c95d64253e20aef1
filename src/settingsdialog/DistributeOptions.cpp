/*
 * Holds the Options page as one table of nine rows and moves values between it and a SaverSetting.
 * OptionsFromSettings reads each row's field through the settings field lookup, turns booleans
 * into 0/1, and decides which check boxes are offered. StoreOptions writes the values back
 * according to each row's kind. DistributeOptions indexes its vectors by a row's position in the
 * table, found by name. ReadmeText loads the installation's readme with its line ends normalised.
 */
#include "settingsdialog/DistributeOptions.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "platform/Module.h"
#include "runtime/SettingsFields.h"

namespace dorix {

namespace {

using K = DistributeKind;
using O = DistributeOffer;

// clang-format off
constexpr DistributeControl kControls[] = {
    {"OriginalRadio",  "Original Size",          "StetchImage",     K::Radio,  0},
    {"StretchRadio",   "Stretch",                "StetchImage",     K::Radio,  1},
    {"NormalizeRadio", "In order",               "RandomImage",     K::Radio,  0},
    {"RandomizeRadio", "Shuffle",                "RandomImage",     K::Radio,  1},
    {"BackcolorCb",    "Background Color: ",     "BackgroundColor", K::Colour},
    {"IntervalEdit",   "Image Interval (secs):", "ImageInterval",   K::Spin,   0, 1, 1000},
    {"SpeedEdit",      "Effect Speed:",          "EffectSpeed",     K::Spin,   0, 1, 5},
    {"PlayMusicCheck", "Play background music",  "PlayMusic",       K::Check,  1, 0, 0, O::WithMusic},
    {"CaptionCheck",   "Show Image Caption",     "ForceHide",       K::Check,  0, 0, 0, O::WithCaption},
};
// clang-format on

size_t RowOf(std::string_view control) {
  // Gives the row's index from its address within kControls; an unknown name has already thrown in
  // DistributeControlNamed.
  return static_cast<size_t>(&DistributeControlNamed(control) - kControls);
}

const SettingsField& FieldOf(const DistributeControl& row) {
  const SettingsField* field = FindSettingsField(row.Key);
  // A table key that the settings field list does not know throws instead of reading or writing
  // any field.
  if (!field) throw std::invalid_argument("no setting " + std::string(row.Key));
  return *field;
}

// Booleans as 0/1, so that one comparison with a row's value serves every kind.
int64_t Read(const SaverSetting& setting, const DistributeControl& row) {
  const SettingsField& field = FieldOf(row);
  return field.Kind() == SettingKind::Bool ? (GetBool(setting, field) ? 1 : 0) : GetNumber(setting, field);
}

void Write(SaverSetting& setting, const DistributeControl& row, int64_t value) {
  const SettingsField& field = FieldOf(row);
  if (field.Kind() == SettingKind::Bool) {
    SetBool(setting, field, value != 0);
  } else {
    SetNumber(setting, field, value);
  }
}

bool IsOffered(DistributeOffer offer, const SaverSetting& s) {
  switch (offer) {
    case O::WithMusic:
      return !s.MusicList.empty();
    case O::WithCaption:
      return s.CaptionPosition != cpOff;
    case O::Always:
      break;
  }
  return true;
}

}  // namespace

std::span<const DistributeControl> DistributeControls() {
  return kControls;
}

const DistributeControl& DistributeControlNamed(std::string_view control) {
  for (const DistributeControl& row : kControls)
    if (row.Control == control) return row;
  throw std::invalid_argument("no settings dialog control " + std::string(control));
}

DistributeOptions::DistributeOptions()
    : values_(std::size(kControls), 0), offered_(std::size(kControls), true) {}

bool DistributeOptions::Checked(std::string_view control) const {
  return values_[RowOf(control)] != 0;
}

void DistributeOptions::SetChecked(std::string_view control, bool checked) {
  values_[RowOf(control)] = checked ? 1 : 0;
}

int64_t DistributeOptions::Number(std::string_view control) const {
  return values_[RowOf(control)];
}

void DistributeOptions::SetNumber(std::string_view control, int64_t value) {
  values_[RowOf(control)] = value;
}

bool DistributeOptions::Offered(std::string_view control) const {
  return offered_[RowOf(control)];
}

DistributeOptions OptionsFromSettings(const SaverSetting& setting) {
  DistributeOptions o;
  for (size_t i = 0; i < std::size(kControls); ++i) {
    const DistributeControl& row = kControls[i];
    const int64_t field = Read(setting, row);
    o.offered_[i] = IsOffered(row.Offer, setting);
    switch (row.Kind) {
      case K::Radio:
      case K::Check:
        // A button is marked when its field holds the row's value and, for a check box, only when
        // it is offered. With StetchImage at 1, StretchRadio gets 1 and OriginalRadio gets 0. With
        // an empty music list, PlayMusicCheck gets 0 whatever PlayMusic holds.
        o.values_[i] = o.offered_[i] && field == row.Value ? 1 : 0;
        break;
      case K::Colour:
      case K::Spin:
        o.values_[i] = field;
        break;
    }
  }
  return o;
}

void StoreOptions(const DistributeOptions& o, SaverSetting& setting) {
  for (const DistributeControl& row : kControls) {
    switch (row.Kind) {
      case K::Radio:
        // Only the checked button of a pair writes, so when neither is marked the field keeps its
        // value.
        if (o.Checked(row.Control)) Write(setting, row, row.Value);
        break;
      case K::Check:
        // The unchecked value is 1 when Value is 0, and 0 otherwise. So CaptionCheck (Value 0)
        // writes 0 to ForceHide when checked and 1 when not, while PlayMusicCheck writes 1 or 0.
        Write(setting, row, o.Checked(row.Control) ? row.Value : static_cast<int64_t>(row.Value == 0));
        break;
      case K::Colour:
      case K::Spin:
        Write(setting, row, o.Number(row.Control));
        break;
    }
  }
}

std::string ReadmeText(const SaverLocation& location) {
  const std::string path = platform::FindFileIgnoringCase(location.InstallDir, "readme.txt");
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  // A file that is found but cannot be opened also yields empty text.
  if (!in) return {};
  const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string_view rest(data);
  // Drops a UTF-8 byte order mark before the line ends are converted.
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  std::string text;
  text.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '\r') {
      text += rest[i];
      continue;
    }
    text += '\n';
    // Both CR LF and a lone CR become a single LF, so "a\r\nb\rc" gives "a\nb\nc".
    if (i + 1 < rest.size() && rest[i + 1] == '\n') ++i;
  }
  return text;
}

}  // namespace dorix
