/*
 * Builds the options step of the wizard: four tab sheets whose controls take their captions,
 * object names and numeric ranges from the option binding table, keyed by the same control name.
 * The sheet builders run inside the constructor and fill the page's pointer members, so the wiring
 * after the addTab calls can use XSpin, YSpin, IntervalEdit and CaptionFontButton. ShowOptions and
 * CollectOptions hand the whole page and the model's options to the shared option-control helpers.
 * The caption font lives in the model as a CaptionFont record; the font dialog converts it to and
 * from QFont, and ShowSample repaints the preview panel from the model whenever the options are
 * shown or the font changes.
 */
#include "builder/window/ShowOptionsPage.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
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
#include <initializer_list>

#include "base/QtColor.h"
#include "builder/project/OptionBindings.h"
#include "builder/window/OptionControls.h"
#include "builder/window/PageHost.h"
#include "builder/window/WizardRow.h"
#include "runtime/CaptionFont.h"
#include "widgets/ColorComboBox.h"
#include "widgets/FlatPanel.h"
#include "widgets/FormHelpers.h"
#include "widgets/SpinEdit.h"

namespace dorix {

using widgets::Named;

namespace {

using builder::CaptionFont;

// The caption font as the show draws it: the record's fields through the show's own
// conversion.
QFont ToQFont(const CaptionFont& f) {
  // A throwaway SaverSetting carries the record: StoreTo fills it and CaptionFontOf reads it back,
  // so the mapping of size, style and colour is kept in one place only.
  SaverSetting setting;
  f.StoreTo(setting);
  return CaptionFontOf(setting);
}

CaptionFont FromQFont(const QFont& font, uint32_t color) {
  CaptionFont f;
  f.Name = font.family().toStdString();
  // A font sized in pixels reports a pointSize() of -1; the record then gets 9 instead of a size
  // that is not positive.
  f.Size = font.pointSize() > 0 ? font.pointSize() : 9;
  // QFont carries no colour, so the caller passes it separately; from the dialog it is the colour
  // row's value.
  f.Color = color;
  f.Bold = font.bold();
  f.Italic = font.italic();
  f.Underline = font.underline();
  f.Strikeout = font.strikeOut();
  return f;
}

// Colours are stored as BGR integers; ColorFromBGR turns one into a QColor, and name() gives the
// "#rrggbb" form that style sheets take.
QString Css(uint32_t color) {
  return ColorFromBGR(color).name();
}

// Captions come from the option table, the one list of the option controls.
QString CaptionOf(const char* name) {
  // A name missing from the table gives an empty caption instead of failing, so the control is
  // still built, only unlabelled.
  const builder::OptionBinding* row = builder::FindBinding(name);
  return row ? QString::fromUtf8(row->Caption.data(), static_cast<int>(row->Caption.size())) : QString();
}

std::pair<int, int> RangeOf(const char* name) {
  const builder::OptionBinding* row = builder::FindBinding(name);
  // A name missing from the table gives the range 0..0.
  return row ? std::pair<int, int>(row->Min, row->Max) : std::pair<int, int>(0, 0);
}

// The control's caption and its object name come from the same key. The parent is optional because
// the size and sequence radios are made without one and handed to RadioPair.
QRadioButton* Radio(const char* name, QWidget* parent = nullptr) {
  return Named(new QRadioButton(CaptionOf(name), parent), name);
}

QCheckBox* Check(const char* name, QWidget* parent) {
  return Named(new QCheckBox(CaptionOf(name), parent), name);
}

// Every sheet uses the same 6-pixel margin.
QVBoxLayout* Column(QWidget* sheet) {
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(6, 6, 6, 6);
  return column;
}

// A sheet holding, at its top, one titled group of check boxes one under the other; each
// box is kept in the page's member beside its name too.
struct CheckRow {
  const char* name;
  QCheckBox** member;
};
// Each row's box is written through row.member, so the page's pointer fields are set as a side
// effect; the music sheet passes three rows and gets three boxes.
QWidget* CheckSheet(const QString& title, std::initializer_list<CheckRow> rows) {
  auto* sheet = new QWidget;
  auto* group = new QGroupBox(title, sheet);
  auto* boxes = new QVBoxLayout;
  for (const CheckRow& row : rows) {
    *row.member = Check(row.name, group);
    boxes->addWidget(*row.member);
  }
  group->setLayout(boxes);
  auto* column = Column(sheet);
  column->addWidget(group);
  // The stretch keeps the group at the top of the sheet, whatever the sheet's height.
  column->addStretch(1);
  return sheet;
}

}  // namespace

// The sheet builders run inside the addTab calls and assign the control pointers; everything below
// that reads a control must stay after these four calls.
ShowOptionsPage::ShowOptionsPage(QWidget* parent, PageHost& host) : QWidget(parent), model_(host.Model()) {
  OptionSheets = Named(new QTabWidget(this), "OptionSheets");
  // Every sheet's tab in view: the window grows for them instead.
  OptionSheets->setUsesScrollButtons(false);
  OptionSheets->addTab(BuildImageSheet(), QStringLiteral("Ima&ge Options"));
  OptionSheets->addTab(BuildMusicSheet(), QStringLiteral("M&usic Options"));
  OptionSheets->addTab(BuildEffectSheet(), QStringLiteral("Effec&t Options"));
  OptionSheets->addTab(BuildExitSheet(), QStringLiteral("Save&r Exit Options"));
  // Step 4, so the arrow's text reads "Next (4/5)".
  Row = new WizardRow(4, this);
  // A number typed out of a field's range is said here, until the next edit that fits.
  RangeNote = Named(new QLabel(this), "RangeNote");
  RangeNote->setProperty("role", "warning");
  RangeNote->setWordWrap(true);
  RangeNote->hide();
  // The three spin edits share one label, so the last report wins; an empty note hides the label
  // and any other shows it.
  for (widgets::SpinEdit* spin : {XSpin, YSpin, IntervalEdit}) {
    connect(spin, &widgets::SpinEdit::TypingSettled, RangeNote, [this](const QString& note) {
      RangeNote->setText(note);
      RangeNote->setVisible(!note.isEmpty());
    });
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  // The tabs take a stretch of 1, so any extra height goes to the sheets, not to the note or the
  // button row.
  column->addWidget(OptionSheets, 1);
  column->addWidget(RangeNote);
  column->addWidget(Row);
  connect(CaptionFontButton, &QPushButton::clicked, this, &ShowOptionsPage::CaptionFontClick);
}

// ShowSample reads the font straight from the model, not from a control.
void ShowOptionsPage::ShowOptions() {
  ShowOptionControls(*this, builder::OptionPage::Options, model_.Options());
  ShowSample();
}

// The caption font is not read back here: CaptionFontClick writes it into the model as soon as the
// dialog is accepted.
void ShowOptionsPage::CollectOptions() {
  CollectOptionControls(*this, builder::OptionPage::Options, model_.Options());
}

void ShowOptionsPage::ShowSample() {
  // The sample shows the caption font on the show's background. The font goes into the
  // panel's own sheet too: under the look's style sheet a font set on the widget alone
  // does not survive the next polish.
  const QString back = Css(model_.Context().Setting.BackgroundColor);
  const CaptionFont& f = model_.Options().Font();
  const QFont font = ToQFont(f);
  // Only one decoration can be drawn; with both Underline and Strikeout set, underline wins.
  QString decoration = QStringLiteral("none");
  if (f.Underline) {
    decoration = QStringLiteral("underline");
  } else if (f.Strikeout) {
    decoration = QStringLiteral("line-through");
  }
  // The selector matches the object name "FontLabel" given through Named, so the rule reaches this
  // panel only. The size comes from the QFont after the ToQFont round trip.
  FontLabel->setStyleSheet(
      QStringLiteral("#FontLabel { background-color: %1; color: %2; font-family: \"%3\"; "
                     "font-size: %4pt; font-weight: %5; font-style: %6; text-decoration: %7; }")
          .arg(back, Css(f.Color), font.family(), QString::number(font.pointSize()),
               f.Bold ? QStringLiteral("bold") : QStringLiteral("normal"),
               f.Italic ? QStringLiteral("italic") : QStringLiteral("normal"), decoration));
  // The widget font is kept as well, because CaptionFontClick seeds its dialog from
  // FontLabel->font().
  FontLabel->setFont(font);
}

void ShowOptionsPage::CaptionFontClick() {
  QFontDialog dialog(FontLabel->font(), this);
  dialog.setObjectName(QStringLiteral("CaptionFontDialog"));
  // The changes below reach into the widget dialog's own grid layout and children; the native
  // dialog would offer neither.
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  // The toolkit's font dialog has no colour of its own; the caption's colour gets a row
  // under its other choices, above the buttons, and the sample shows the caption as the
  // show draws it: in that colour on the show's background.
  auto* colour = new widgets::ColorComboBox(&dialog);
  colour->setObjectName(QStringLiteral("FontColorCb"));
  colour->SetValue(model_.Options().Font().Color);
  // Without a grid the dialog keeps its own layout, and the colour keeps the value set above.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    // With no button box found, row starts at rowCount(), so caption and box are appended under
    // everything else.
    int row = grid->rowCount(), column = 0, rowSpan = 1, columnSpan = 1;
    if (buttons) {
      grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rowSpan, &columnSpan);
      grid->removeWidget(buttons);
      // The buttons move two rows down to free two rows for the colour; with buttons at row 5, the
      // caption goes to 5, the box to 6 and the buttons to 7.
      grid->addWidget(buttons, row + 2, column, rowSpan, columnSpan);
    }
    // Laid out as the dialog's own "Writing System": its caption over its box.
    auto* caption = new QLabel(QStringLiteral("&Color:"), &dialog);
    caption->setBuddy(colour);
    grid->addWidget(caption, row, 0);
    grid->addWidget(colour, row + 1, 0);
  }
  // The sample field is found by the toolkit's internal object name; if it is absent, the dialog
  // still works, only without a colour preview.
  if (auto* sample = dialog.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"))) {
    // In the field's own sheet: the look's sheet overrides a palette.
    const auto showColour = [sample,
                             background = Css(model_.Context().Setting.BackgroundColor)](uint32_t value) {
      sample->setStyleSheet(QStringLiteral("color: %1; background-color: %2;").arg(Css(value), background));
    };
    showColour(colour->Value());
    connect(colour, &widgets::ColorComboBox::ValueChanged, sample, showColour);
  }
  // On cancel, neither the model nor the sample changes.
  if (dialog.exec() != QDialog::Accepted) return;
  // The dialog's font and the combo's colour become a new record, so a font sized in pixels is
  // stored at size 9.
  model_.Options().SetFont(FromQFont(dialog.selectedFont(), colour->Value()));
  ShowSample();
}

QWidget* ShowOptionsPage::BuildImageSheet() {
  auto* sheet = new QWidget;
  OriginalRadio = Radio("OriginalRadio");
  StretchRadio = Radio("StretchRadio");
  NormalizeRadio = Radio("NormalizeRadio");
  RandomizeRadio = Radio("RandomizeRadio");

  auto* position = new QGroupBox(QStringLiteral("Image Caption Position"), sheet);
  auto* positions = new QGridLayout(position);
  // The loop stops at the shorter of the six slots and the group's bindings; extra bindings are
  // ignored.
  const std::vector<const builder::OptionBinding*> group = builder::RadioGroup("Position");
  for (size_t i = 0; i < PositionRadios.size() && i < group.size(); ++i) {
    // Copied into a std::string so that c_str() gives Radio a terminated name.
    const std::string name(group[i]->Control);
    PositionRadios[i] = Radio(name.c_str(), position);
    // Radios fill three rows per column: 0..2 go down column 0, 3..5 down column 1; i = 4 lands at
    // row 1, column 1.
    positions->addWidget(PositionRadios[i], static_cast<int>(i % 3), static_cast<int>(i / 3));
  }
  // Each spin takes its minimum and maximum from its own binding row.
  XSpin = Named(new widgets::SpinEdit(RangeOf("XSpin").first, RangeOf("XSpin").second, position), "XSpin");
  XSpin->setAccessibleName(QStringLiteral("Fixed caption X"));
  YSpin = Named(new widgets::SpinEdit(RangeOf("YSpin").first, RangeOf("YSpin").second, position), "YSpin");
  YSpin->setAccessibleName(QStringLiteral("Fixed caption Y"));
  auto* fixed = new QHBoxLayout;
  fixed->addWidget(XSpin);
  fixed->addWidget(YSpin);
  // The X and Y fields sit at row 3 of the second column, under the last position radio.
  positions->addLayout(fixed, 3, 1);

  auto* contents = new QGroupBox(QStringLiteral("Image Caption Contents"), sheet);
  FilenameCheck = Check("FilenameCheck", contents);
  PathCheck = Check("PathCheck", contents);
  ExtensionCheck = Check("ExtensionCheck", contents);
  AdditionalTextCheck = Check("AdditionalTextCheck", contents);
  ImageCaptionEdit = Named(new QLineEdit(contents), "ImageCaptionEdit");
  ImageCaptionEdit->setAccessibleName(QStringLiteral("Additional text"));
  // The button's caption comes from the "FontLabel" binding, not from one named after the button.
  CaptionFontButton = Named(new QPushButton(CaptionOf("FontLabel"), contents), "CaptionFontButton");
  FontLabel = Named(new widgets::FlatPanel(QStringLiteral("Sample"), contents), "FontLabel");
  FontLabel->setAccessibleName(QStringLiteral("Caption font sample"));
  auto* parts = new QGridLayout(contents);
  parts->addWidget(FilenameCheck, 0, 0);
  parts->addWidget(PathCheck, 0, 1);
  parts->addWidget(ExtensionCheck, 0, 2);
  parts->addWidget(AdditionalTextCheck, 1, 0);
  parts->addWidget(ImageCaptionEdit, 2, 0, 1, 3);
  parts->addWidget(CaptionFontButton, 0, 3);
  // The sample spans rows 1 and 2 of the stretched last column, beside the additional-text box and
  // its field.
  parts->addWidget(FontLabel, 1, 3, 2, 1);
  parts->setColumnStretch(3, 1);

  auto* grid = new QGridLayout(sheet);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->addWidget(widgets::RadioPair(QStringLiteral("Image Size"), OriginalRadio, StretchRadio, sheet), 0, 0);
  grid->addWidget(widgets::RadioPair(QStringLiteral("Image Sequence"), NormalizeRadio, RandomizeRadio, sheet),
                  1, 0);
  // The position group spans both rows beside the size and sequence pairs; the contents group runs
  // across both columns below.
  grid->addWidget(position, 0, 1, 2, 1);
  grid->addWidget(contents, 2, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  return sheet;
}

QWidget* ShowOptionsPage::BuildMusicSheet() {
  return CheckSheet(QStringLiteral("Sounds and Music"), {{"PlayMusicCheck", &PlayMusicCheck},
                                                         {"RandomMusicCheck", &RandomMusicCheck},
                                                         {"LoopMusicCheck", &LoopMusicCheck}});
}

QWidget* ShowOptionsPage::BuildEffectSheet() {
  auto* sheet = new QWidget;
  auto* normal = new QGroupBox(QStringLiteral("Normal Setting"), sheet);
  BackcolorCb = Named(new widgets::ColorComboBox(normal), "BackcolorCb");
  IntervalEdit =
      Named(new widgets::SpinEdit(RangeOf("IntervalEdit").first, RangeOf("IntervalEdit").second, normal),
            "IntervalEdit");
  EveryMonitorCheck = Check("EveryMonitorCheck", normal);
  auto* form = new QFormLayout(normal);
  form->addRow(CaptionOf("BackcolorCb"), BackcolorCb);
  form->addRow(CaptionOf("IntervalEdit"), IntervalEdit);
  // A row with a widget alone spans both columns of the form.
  form->addRow(EveryMonitorCheck);

  auto* effects = new QGroupBox(QStringLiteral("Transition Effects"), sheet);
  ReverseCheck = Check("ReverseCheck", effects);
  ClearOldCheck = Check("ClearOldCheck", effects);
  auto* checks = new QVBoxLayout(effects);
  checks->addWidget(ReverseCheck);
  // A plain label under the reverse box, not a control of its own.
  checks->addWidget(new QLabel(QStringLiteral(" -  Double the transition effects"), effects));
  checks->addWidget(ClearOldCheck);

  auto* column = Column(sheet);
  column->addWidget(normal);
  column->addWidget(effects);
  column->addStretch(1);
  return sheet;
}

QWidget* ShowOptionsPage::BuildExitSheet() {
  return CheckSheet(QStringLiteral("Saver Exit Conditions"), {{"MouseMoveCheck", &MouseMoveCheck},
                                                              {"MousePressCheck", &MousePressCheck},
                                                              {"KeyboardCheck", &KeyboardCheck}});
}

}  // namespace dorix
