// The option controls, bound through the option table: the model's values shown in
// them, and read back before every store.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <exception>

#include "base/QtColor.h"
#include "builder/ConfigForm.h"
#include "builder/EffectsPage.h"
#include "builder/ImagesPage.h"
#include "builder/OptionBindings.h"
#include "builder/OptionsPage.h"
#include "widgets/ColorComboBox.h"
#include "widgets/FlatPanel.h"
#include "widgets/SpinEdit.h"

namespace dorix {

namespace {

using builder::BindingKind;
using builder::CaptionFont;
using builder::OptionBinding;

QFont ToQFont(const CaptionFont& f) {
  QFont font(QString::fromStdString(f.Name));
  font.setPointSize(f.Size > 0 ? f.Size : 9);
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  font.setStrikeOut(f.Strikeout);
  return font;
}

CaptionFont FromQFont(const QFont& font, uint32_t color) {
  CaptionFont f;
  f.Name = font.family().toStdString();
  f.Size = font.pointSize() > 0 ? font.pointSize() : 9;
  f.Color = color;
  f.Bold = font.bold();
  f.Italic = font.italic();
  f.Underline = font.underline();
  f.Strikeout = font.strikeOut();
  return f;
}

QString Css(uint32_t color) {
  return ColorFromBGR(color).name();
}

}  // namespace

void TDorixConfigForm::ShowOptions() {
  builder::OptionValues& o = Model_.Options();
  for (const OptionBinding& b : builder::OptionBindings()) {
    const std::string name(b.Control);
    QWidget* control = findChild<QWidget*>(QString::fromStdString(name));
    switch (b.Kind) {
      case BindingKind::Check:
      case BindingKind::Radio:
        if (auto* button = qobject_cast<QAbstractButton*>(control); button && o.Checked(name))
          button->setChecked(true);
        else if (button && b.Kind == BindingKind::Check)
          button->setChecked(false);
        break;
      case BindingKind::Colour:
        if (auto* box = qobject_cast<widgets::TColorComboBox*>(control)) box->SetValue(o.Number(name));
        break;
      case BindingKind::Spin:
        if (auto* spin = qobject_cast<widgets::TSpinEdit*>(control)) spin->SetValue(o.Number(name));
        break;
      case BindingKind::Speed:
        if (auto* bar = qobject_cast<QScrollBar*>(control)) {
          const QSignalBlocker block(bar);
          bar->setValue(o.Number(name));
        }
        break;
      case BindingKind::Text:
        if (auto* edit = qobject_cast<QLineEdit*>(control))
          edit->setText(QString::fromStdString(o.Text(name)));
        break;
      case BindingKind::Font:
        break;  // the sample panel, below
    }
  }
  ShowPanels();
}

void TDorixConfigForm::CollectOptions() {
  builder::OptionValues& o = Model_.Options();
  for (const OptionBinding& b : builder::OptionBindings()) {
    const std::string name(b.Control);
    QWidget* control = findChild<QWidget*>(QString::fromStdString(name));
    switch (b.Kind) {
      case BindingKind::Check:
        if (auto* button = qobject_cast<QAbstractButton*>(control)) o.SetChecked(name, button->isChecked());
        break;
      case BindingKind::Radio:
        // The last checked button of a group wins; with none checked the value stays.
        if (auto* button = qobject_cast<QAbstractButton*>(control); button && button->isChecked())
          o.SetChecked(name, true);
        break;
      case BindingKind::Colour:
        if (auto* box = qobject_cast<widgets::TColorComboBox*>(control))
          o.SetNumber(name, static_cast<int32_t>(box->Value()));
        break;
      case BindingKind::Spin:
        if (auto* spin = qobject_cast<widgets::TSpinEdit*>(control))
          o.SetSpinText(name, spin->text().toStdString());
        break;
      case BindingKind::Speed:
        if (auto* bar = qobject_cast<QScrollBar*>(control)) o.SetNumber(name, bar->value());
        break;
      case BindingKind::Text:
        if (auto* edit = qobject_cast<QLineEdit*>(control)) o.SetText(name, edit->text().toStdString());
        break;
      case BindingKind::Font:
        // The caption font lives in the model; the sample only shows it (a change of
        // style may give the panel another font at any time).
        break;
    }
  }
}

void TDorixConfigForm::ShowPanels() {
  const QString back = Css(context_.Setting.BackgroundColor);
  ImagesPage->fsPanel->setStyleSheet(QStringLiteral("#fsPanel { background-color: %1; }").arg(back));
  // The sample shows the caption font on the show's background. The font goes into the
  // panel's own sheet too: under the look's style sheet a font set on the widget alone
  // does not survive the next polish.
  const CaptionFont& f = Model_.Options().Font();
  const QFont font = ToQFont(f);
  QString decoration = QStringLiteral("none");
  if (f.Underline) {
    decoration = QStringLiteral("underline");
  } else if (f.Strikeout) {
    decoration = QStringLiteral("line-through");
  }
  widgets::TFlatPanel* sample = OptionsPage->FontLabel;
  sample->setStyleSheet(
      QStringLiteral("#FontLabel { background-color: %1; color: %2; font-family: \"%3\"; "
                     "font-size: %4pt; font-weight: %5; font-style: %6; text-decoration: %7; }")
          .arg(back, Css(f.Color), font.family(), QString::number(font.pointSize()),
               f.Bold ? QStringLiteral("bold") : QStringLiteral("normal"),
               f.Italic ? QStringLiteral("italic") : QStringLiteral("normal"), decoration));
  sample->setFont(font);
}

void TDorixConfigForm::LoadFromSettings() {
  const builder::Thumbnail thumbnail = Model_.LoadFromSettings();
  ShowOptions();
  ShowImages();
  ShowMusic();
  ShowThumbnail(thumbnail);
}

void TDorixConfigForm::StoreToSettings(builder::WriteLists mode) {
  CollectOptions();
  Model_.StoreToSettings(mode);
}

void TDorixConfigForm::FlatButton11Click() {
  widgets::TFlatPanel* sample = OptionsPage->FontLabel;
  QFontDialog dialog(sample->font(), this);
  dialog.setObjectName(QStringLiteral("FontDialog1"));
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  // The toolkit's font dialog has no colour of its own; the caption's colour gets a row
  // under its other choices, above the buttons, and the sample shows the caption as the
  // show draws it: in that colour on the show's background.
  auto* colour = new widgets::TColorComboBox(&dialog);
  colour->setObjectName(QStringLiteral("FontColorCb"));
  colour->SetValue(Model_.Options().Font().Color);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    int row = grid->rowCount(), column = 0, rowSpan = 1, columnSpan = 1;
    if (buttons) {
      grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rowSpan, &columnSpan);
      grid->removeWidget(buttons);
      grid->addWidget(buttons, row + 2, column, rowSpan, columnSpan);
    }
    // Laid out as the dialog's own "Writing System": its caption over its box.
    auto* caption = new QLabel(QStringLiteral("&Color:"), &dialog);
    caption->setBuddy(colour);
    grid->addWidget(caption, row, 0);
    grid->addWidget(colour, row + 1, 0);
  }
  if (auto* sample = dialog.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"))) {
    // In the field's own sheet: the look's sheet overrides a palette.
    const auto showColour = [sample, background = Css(context_.Setting.BackgroundColor)](uint32_t value) {
      sample->setStyleSheet(QStringLiteral("color: %1; background-color: %2;").arg(Css(value), background));
    };
    showColour(colour->Value());
    connect(colour, &widgets::TColorComboBox::ValueChanged, sample, showColour);
  }
  if (dialog.exec() != QDialog::Accepted) return;
  Model_.Options().SetFont(FromQFont(dialog.selectedFont(), colour->Value()));
  ShowPanels();
}

}  // namespace dorix
