/*
 * Builds the options step: a tab widget with four sheets (image and caption, music, effects, exit
 * conditions), a warning line for out-of-range numbers, and the wizard row. Captions and number
 * ranges come from the option table by control name, and the same names are given to the controls,
 * so the table stays the one place that ties a control to its option. The page fills in no values.
 * It creates, names and lays out the controls, and forwards each number field's settled-typing
 * note to the warning line.
 */
#include "builder/OptionsPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "builder/OptionBindings.h"
#include "builder/WizardRow.h"
#include "widgets/ColorComboBox.h"
#include "widgets/FlatPanel.h"
#include "widgets/FormHelpers.h"
#include "widgets/SpinEdit.h"

namespace dorix {

using widgets::Named;

namespace {

// Captions come from the option table, the one list of the option controls.
QString CaptionOf(const char* name) {
  // A name missing from the table gives an empty caption rather than failing.
  const builder::OptionBinding* row = builder::FindBinding(name);
  return row ? QString::fromUtf8(row->Caption.data(), static_cast<int>(row->Caption.size())) : QString();
}

std::pair<int, int> RangeOf(const char* name) {
  const builder::OptionBinding* row = builder::FindBinding(name);
  // A name missing from the table gives the range 0..0.
  return row ? std::pair<int, int>(row->Min, row->Max) : std::pair<int, int>(0, 0);
}

// The parent may be left null for buttons that are placed later, as the image size and sequence
// pairs are.
QRadioButton* Radio(const char* name, QWidget* parent = nullptr) {
  return Named(new QRadioButton(CaptionOf(name), parent), name);
}

QCheckBox* Check(const char* name, QWidget* parent) {
  return Named(new QCheckBox(CaptionOf(name), parent), name);
}

QVBoxLayout* Column(QWidget* sheet) {
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(6, 6, 6, 6);
  return column;
}

// A titled group of check boxes one under the other.
std::array<QCheckBox*, 3> CheckColumn(QGroupBox* group, std::array<const char*, 3> names) {
  auto* column = new QVBoxLayout(group);
  std::array<QCheckBox*, 3> checks{};
  // The boxes come back in the order of names, so callers unpack them by index.
  for (size_t i = 0; i < names.size(); ++i) {
    checks[i] = Check(names[i], group);
    column->addWidget(checks[i]);
  }
  return checks;
}

// A sheet holding one group at its top.
QWidget* GroupSheet(QWidget* sheet, QGroupBox* group) {
  auto* column = Column(sheet);
  column->addWidget(group);
  // The stretch under the group keeps it at the top of the sheet when the tab is taller.
  column->addStretch(1);
  return sheet;
}

}  // namespace

TOptionsPage::TOptionsPage(QWidget* parent) : QWidget(parent) {
  PageControl2 = Named(new QTabWidget(this), "PageControl2");
  // Every sheet's tab in view: the window grows for them instead.
  PageControl2->setUsesScrollButtons(false);
  // Tabs are added in this order, which fixes their indices 0 to 3. Each Build method also sets
  // the member pointers that the code below uses.
  PageControl2->addTab(BuildImageSheet(), QStringLiteral("Image Options"));
  PageControl2->addTab(BuildMusicSheet(), QStringLiteral("Music Options"));
  PageControl2->addTab(BuildEffectSheet(), QStringLiteral("Effect Options"));
  PageControl2->addTab(BuildExitSheet(), QStringLiteral("Saver Exit Options"));
  Row = new TWizardRow(4, this);
  // A number typed out of a field's range is said here, until the next edit that fits.
  RangeNote = Named(new QLabel(this), "RangeNote");
  RangeNote->setProperty("role", "warning");
  RangeNote->setWordWrap(true);
  RangeNote->hide();
  // XSpin, YSpin and IntervalEdit exist only after the sheets above are built, so this loop must
  // stay after the addTab calls. An empty note hides the line and any other note shows it; with
  // RangeNote as context, the connection ends when the label is destroyed.
  for (widgets::TSpinEdit* spin : {XSpin, YSpin, IntervalEdit}) {
    connect(spin, &widgets::TSpinEdit::TypingSettled, RangeNote, [this](const QString& note) {
      RangeNote->setText(note);
      RangeNote->setVisible(!note.isEmpty());
    });
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->addWidget(PageControl2, 1);
  column->addWidget(RangeNote);
  column->addWidget(Row);
}

QWidget* TOptionsPage::BuildImageSheet() {
  // The sheet is made without a parent; addTab takes it into the tab widget.
  auto* sheet = new QWidget;
  OriginalRadio = Radio("OriginalRadio");
  StretchRadio = Radio("StretchRadio");
  NormalizeRadio = Radio("NormalizeRadio");
  RandomizeRadio = Radio("RandomizeRadio");

  auto* position = new QGroupBox(QStringLiteral("Image Caption Position"), sheet);
  auto* positions = new QGridLayout(position);
  // The Position group's buttons take their names and captions from the table, in table order; the
  // loop stops at the shorter of the group and the array.
  const std::vector<const builder::OptionBinding*> group = builder::RadioGroup("Position");
  for (size_t i = 0; i < PositionRadios.size() && i < group.size(); ++i) {
    const std::string name(group[i]->Control);
    PositionRadios[i] = Radio(name.c_str(), position);
    // Three rows per column: i = 4 goes to row 1, column 1. The X and Y fields then sit in row 3,
    // under the second column.
    positions->addWidget(PositionRadios[i], static_cast<int>(i % 3), static_cast<int>(i / 3));
  }
  // Each field's bounds come from its own table row.
  XSpin = Named(new widgets::TSpinEdit(RangeOf("XSpin").first, RangeOf("XSpin").second, position), "XSpin");
  YSpin = Named(new widgets::TSpinEdit(RangeOf("YSpin").first, RangeOf("YSpin").second, position), "YSpin");
  auto* fixed = new QHBoxLayout;
  fixed->addWidget(XSpin);
  fixed->addWidget(YSpin);
  positions->addLayout(fixed, 3, 1);

  auto* contents = new QGroupBox(QStringLiteral("Image Caption Contents"), sheet);
  FilenameCheck = Check("FilenameCheck", contents);
  PathCheck = Check("PathCheck", contents);
  ExtensionCheck = Check("ExtensionCheck", contents);
  AdditionalTextCheck = Check("AdditionalTextCheck", contents);
  ImageCaptionEdit = Named(new QLineEdit(contents), "ImageCaptionEdit");
  FlatButton11 = Named(new QPushButton(CaptionOf("FontLabel"), contents), "FlatButton11");
  // ShowPanels styles this panel through the selector #FontLabel, so its name must stay as it is.
  FontLabel = Named(new widgets::TFlatPanel(QStringLiteral("Sample"), contents), "FontLabel");
  auto* parts = new QGridLayout(contents);
  parts->addWidget(FilenameCheck, 0, 0);
  parts->addWidget(PathCheck, 0, 1);
  parts->addWidget(ExtensionCheck, 0, 2);
  parts->addWidget(AdditionalTextCheck, 1, 0);
  parts->addWidget(ImageCaptionEdit, 2, 0, 1, 3);
  parts->addWidget(FlatButton11, 0, 3);
  // The sample spans rows 1 and 2 of the last column, which takes all spare width.
  parts->addWidget(FontLabel, 1, 3, 2, 1);
  parts->setColumnStretch(3, 1);

  auto* grid = new QGridLayout(sheet);
  grid->setContentsMargins(6, 6, 6, 6);
  // Size and sequence stack in the first column, the position group spans both their rows on the
  // right, and the caption contents span the full width below.
  grid->addWidget(widgets::RadioPair(QStringLiteral("Image Size"), OriginalRadio, StretchRadio, sheet), 0, 0);
  grid->addWidget(widgets::RadioPair(QStringLiteral("Image Sequence"), NormalizeRadio, RandomizeRadio, sheet),
                  1, 0);
  grid->addWidget(position, 0, 1, 2, 1);
  grid->addWidget(contents, 2, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  return sheet;
}

QWidget* TOptionsPage::BuildMusicSheet() {
  auto* sheet = new QWidget;
  auto* group = new QGroupBox(QStringLiteral("Sounds and Music"), sheet);
  const auto checks = CheckColumn(group, {"PlayMusicCheck", "RandomMusicCheck", "LoopMusicCheck"});
  PlayMusicCheck = checks[0];
  RandomMusicCheck = checks[1];
  LoopMusicCheck = checks[2];
  return GroupSheet(sheet, group);
}

QWidget* TOptionsPage::BuildEffectSheet() {
  auto* sheet = new QWidget;
  auto* normal = new QGroupBox(QStringLiteral("Normal Setting"), sheet);
  BackcolorCb = Named(new widgets::TColorComboBox(normal), "BackcolorCb");
  IntervalEdit =
      Named(new widgets::TSpinEdit(RangeOf("IntervalEdit").first, RangeOf("IntervalEdit").second, normal),
            "IntervalEdit");
  auto* form = new QFormLayout(normal);
  // Row labels come from the table as well; a name missing there leaves its row unlabelled.
  form->addRow(CaptionOf("BackcolorCb"), BackcolorCb);
  form->addRow(CaptionOf("IntervalEdit"), IntervalEdit);

  auto* effects = new QGroupBox(QStringLiteral("Transition Effects"), sheet);
  ReverseCheck = Check("ReverseCheck", effects);
  ClearOldCheck = Check("ClearOldCheck", effects);
  auto* checks = new QVBoxLayout(effects);
  checks->addWidget(ReverseCheck);
  // A plain label under the reverse box explains it; it is not bound to any option.
  checks->addWidget(new QLabel(QStringLiteral(" -  Double the transition effects"), effects));
  checks->addWidget(ClearOldCheck);

  auto* column = Column(sheet);
  column->addWidget(normal);
  column->addWidget(effects);
  column->addStretch(1);
  return sheet;
}

QWidget* TOptionsPage::BuildExitSheet() {
  auto* sheet = new QWidget;
  auto* group = new QGroupBox(QStringLiteral("Saver Exit Conditions"), sheet);
  // Same shape as the music sheet: one group of three boxes at the top.
  const auto checks = CheckColumn(group, {"MouseMoveCheck", "MousePressCheck", "KeyboardCheck"});
  MouseMoveCheck = checks[0];
  MousePressCheck = checks[1];
  KeyboardCheck = checks[2];
  return GroupSheet(sheet, group);
}

}  // namespace dorix
