/*
 * Presents a built saver's settings in a dialog of three tabs, Options, Readme and About, beneath
 * a title panel and above OK and Cancel. The Options widgets come from the DistributeControls
 * table and sit in controls_ at the same index as their row. That shared index is how ShowOptions
 * and ShownOptions pair widgets with DistributeOptions entries. A show the program requests fills
 * every page from the SaverContext; OK copies the widgets into the context's setting and saves it,
 * while Cancel rejects without storing.
 */
#include "settingsdialog/SaverSettingsDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdint>
#include <exception>
#include <span>
#include <string_view>

#include "platform/shell/Shell.h"
#include "settingsdialog/DistributeOptions.h"
#include "settingsdialog/Maker.h"
#include "widgets/Centre.h"
#include "widgets/ColorComboBox.h"
#include "widgets/FlatPanel.h"
#include "widgets/FormHelpers.h"
#include "widgets/LinkLabel.h"
#include "widgets/Look.h"
#include "widgets/SpinEdit.h"

namespace dorix {

using widgets::Heading;
using widgets::Named;
using widgets::RadioPair;

namespace {

// The dialog's client area; a larger desktop font may ask for more.
constexpr QSize kClientSize(412, 304);

QString Text(std::string_view text) {
  // The length comes from the view, so no terminating null is needed.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The widget a row of the options table asks for, named and captioned by it.
QWidget* MakeControl(const DistributeControl& row) {
  QWidget* control = nullptr;
  switch (row.Kind) {
    case DistributeKind::Radio:
      control = new QRadioButton(Text(row.Caption));
      break;
    case DistributeKind::Check:
      control = new QCheckBox(Text(row.Caption));
      break;
    case DistributeKind::Colour:
      control = new widgets::ColorComboBox;
      break;
    case DistributeKind::Spin:
      control = new widgets::SpinEdit(row.Min, row.Max);
      break;
  }
  // The widget is created parentless; adding it to a layout in BuildOptionsPage reparents it to
  // the page.
  control->setObjectName(Text(row.Control));
  return control;
}

// A control's value as DistributeOptions keeps it: a button's mark as 0 or 1, a
// colour's bits, a spin edit's number.
int64_t ValueOf(DistributeKind kind, const QWidget* control) {
  switch (kind) {
    case DistributeKind::Radio:
    case DistributeKind::Check:
      // Each cast assumes the widget was built by MakeControl for a row of this kind.
      return static_cast<const QAbstractButton*>(control)->isChecked() ? 1 : 0;
    case DistributeKind::Colour:
      return static_cast<const widgets::ColorComboBox*>(control)->Value();
    case DistributeKind::Spin:
      return static_cast<const widgets::SpinEdit*>(control)->Value();
  }
  return 0;
}

void SetValueOf(DistributeKind kind, QWidget* control, int64_t value) {
  switch (kind) {
    case DistributeKind::Radio:
    case DistributeKind::Check:
      // Any nonzero value marks a button; colours are cut to their low 32 bits, and spin numbers
      // are narrowed to int.
      static_cast<QAbstractButton*>(control)->setChecked(value != 0);
      break;
    case DistributeKind::Colour:
      static_cast<widgets::ColorComboBox*>(control)->SetValue(static_cast<uint32_t>(value));
      break;
    case DistributeKind::Spin:
      static_cast<widgets::SpinEdit*>(control)->SetValue(static_cast<int>(value));
      break;
  }
}

}  // namespace

SaverSettingsDialog::SaverSettingsDialog(SaverContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      context_(context) {
  setObjectName(QStringLiteral("DistributeConfigForm"));
  setWindowTitle(QStringLiteral("Setting"));

  // The panel starts with no caption, and FormShow gives it the saver's name.
  TitlePanel = Named(new widgets::FlatPanel({}, this), "TitlePanel");
  TitlePanel->setProperty("role", "title");
  TitlePanel->setFont(widgets::TitleFont(font(), 1.5));
  TitlePanel->setMinimumHeight(QFontMetrics(TitlePanel->font()).height() * 2);

  SettingsTabs = Named(new QTabWidget(this), "SettingsTabs");
  SettingsTabs->addTab(BuildOptionsPage(), QStringLiteral("Options"));
  SettingsTabs->addTab(BuildReadmePage(), QStringLiteral("Readme"));
  SettingsTabs->addTab(BuildAboutPage(), QStringLiteral("About"));

  OkButton = Named(new QPushButton(QStringLiteral("&OK"), this), "OkButton");
  OkButton->setDefault(true);
  CancelButton = Named(new QPushButton(QStringLiteral("&Cancel"), this), "CancelButton");
  connect(OkButton, &QPushButton::clicked, this, &SaverSettingsDialog::OkClick);
  connect(CancelButton, &QPushButton::clicked, this, &SaverSettingsDialog::CancelClick);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(8, 6, 8, 8);
  body->addWidget(SettingsTabs, 1);
  body->addLayout(buttons);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addWidget(TitlePanel);
  root->addLayout(body, 1);

  // The sheet changes sizes, so measure once it applies.
  ensurePolished();
  // Never smaller than 412 by 304: with a minimum hint of 400 by 320, the dialog is fixed at 412
  // by 320.
  setFixedSize(kClientSize.expandedTo(minimumSizeHint()));
  widgets::CentreOnDesktop(this);
}

template <typename W>
W* SaverSettingsDialog::Control(std::string_view name) const {
  // Finds the row by name, then takes its index as an offset from the table's first row; controls_
  // must be filled before this is called.
  const size_t row = static_cast<size_t>(&DistributeControlNamed(name) - DistributeControls().data());
  return static_cast<W*>(controls_[row]);
}

QWidget* SaverSettingsDialog::BuildOptionsPage() {
  auto* page = new QWidget;
  // One widget per row, appended in table order, so controls_[i] is the widget of row i; the typed
  // members below point into this vector.
  for (const DistributeControl& row : DistributeControls()) controls_.push_back(MakeControl(row));
  OriginalRadio = Control<QRadioButton>("OriginalRadio");
  StretchRadio = Control<QRadioButton>("StretchRadio");
  NormalizeRadio = Control<QRadioButton>("NormalizeRadio");
  RandomizeRadio = Control<QRadioButton>("RandomizeRadio");
  BackcolorCb = Control<widgets::ColorComboBox>("BackcolorCb");
  IntervalEdit = Control<widgets::SpinEdit>("IntervalEdit");
  SpeedEdit = Control<widgets::SpinEdit>("SpeedEdit");
  PlayMusicCheck = Control<QCheckBox>("PlayMusicCheck");
  CaptionCheck = Control<QCheckBox>("CaptionCheck");

  // The colour and the numbers, each beside its label.
  auto* transition = new QGroupBox(QStringLiteral("Transition Setting"), page);
  auto* form = new QFormLayout(transition);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  const std::span<const DistributeControl> rows = DistributeControls();
  // The transition group takes the Colour and Spin rows, with their captions as labels; the
  // buttons are placed in the grid by hand.
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].Kind == DistributeKind::Colour || rows[i].Kind == DistributeKind::Spin)
      form->addRow(Text(rows[i].Caption), controls_[i]);

  auto* grid = new QGridLayout(page);
  grid->addWidget(RadioPair(QStringLiteral("Image Size"), OriginalRadio, StretchRadio, page), 0, 0);
  grid->addWidget(RadioPair(QStringLiteral("Image Sequence"), NormalizeRadio, RandomizeRadio, page), 1, 0);
  // Spanning two rows, the group stands beside both radio pairs, and the empty row 3 absorbs any
  // extra height.
  grid->addWidget(transition, 0, 1, 2, 1);
  grid->addWidget(PlayMusicCheck, 2, 0);
  grid->addWidget(CaptionCheck, 2, 1);
  grid->setRowStretch(3, 1);
  return page;
}

QWidget* SaverSettingsDialog::BuildReadmePage() {
  auto* page = new QWidget;
  ReadmeView = Named(new QPlainTextEdit(page), "ReadmeView");
  ReadmeView->setReadOnly(true);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(ReadmeView);
  return page;
}

QWidget* SaverSettingsDialog::BuildAboutPage() {
  auto* page = new QWidget;
  AuthorLabel = Named(new QLabel(page), "AuthorLabel");
  AuthorLabel->setTextFormat(Qt::PlainText);
  AuthorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  AuthorLabel->setWordWrap(true);  // the dialog keeps its size whatever the author wrote
  WebsiteLabel = Named(new widgets::LinkLabel({}, page), "WebsiteLabel");
  WebsiteLink = Named(new widgets::LinkLabel(QString::fromLatin1(kMakerWebsite), page), "WebsiteLink");
  // Clicks open the label's text as it is at that moment, so WebsiteLabel opens the website that
  // FormShow put in it.
  connect(WebsiteLabel, &widgets::LinkLabel::clicked, this,
          [this] { WebsiteLinkClick(WebsiteLabel->text()); });
  connect(WebsiteLink, &widgets::LinkLabel::clicked, this, [this] { WebsiteLinkClick(WebsiteLink->text()); });

  auto* grid = new QGridLayout(page);
  grid->setColumnStretch(1, 1);
  grid->addWidget(Heading(QStringLiteral("Author: "), page), 0, 0);
  grid->addWidget(AuthorLabel, 0, 1);
  grid->addWidget(Heading(QStringLiteral("Website:"), page), 1, 0);
  grid->addWidget(WebsiteLabel, 1, 1, Qt::AlignLeft);
  grid->setRowStretch(2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Powered by: ") + QString::fromLatin1(kProductTitle), page), 3, 0,
                  1, 2);
  grid->addWidget(WebsiteLink, 4, 0, 1, 2, Qt::AlignLeft);
  return page;
}

void SaverSettingsDialog::showEvent(QShowEvent* event) {
  // Only shows the program requests reload the pages; a spontaneous show from the window system
  // leaves the user's edits in place.
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}

void SaverSettingsDialog::FormShow() {
  const SaverSetting& s = context_.Setting;
  SettingsTabs->setCurrentIndex(0);
  AuthorLabel->setText(QString::fromStdString(s.Author));
  WebsiteLabel->setText(QString::fromStdString(s.Website));
  TitlePanel->SetCaption(QString::fromStdString(context_.Location.SaverName));
  // The page is empty when the installation has no readable readme.
  ReadmeView->setPlainText(QString::fromStdString(ReadmeText(context_.Location)));

  // Unoffered check boxes arrive unchecked, and ShowOptions disables them.
  ShowOptions(OptionsFromSettings(s));
}

void SaverSettingsDialog::ShowOptions(const DistributeOptions& o) {
  const std::span<const DistributeControl> rows = DistributeControls();
  for (size_t i = 0; i < rows.size(); ++i) {
    controls_[i]->setEnabled(o.Offered(rows[i].Control));
    // Both the enabled state and the value are taken from row i of the options.
    SetValueOf(rows[i].Kind, controls_[i], o.Number(rows[i].Control));
  }
}

DistributeOptions SaverSettingsDialog::ShownOptions() const {
  DistributeOptions o;
  const std::span<const DistributeControl> rows = DistributeControls();
  // Disabled widgets are read too; the offered flags keep their default, which StoreOptions
  // ignores.
  for (size_t i = 0; i < rows.size(); ++i) o.SetNumber(rows[i].Control, ValueOf(rows[i].Kind, controls_[i]));
  return o;
}

void SaverSettingsDialog::OkClick() {
  // The setting in memory is updated before SaveSettings runs. So when the save throws, the stored
  // options stay in context_.Setting and the dialog remains open.
  StoreOptions(ShownOptions(), context_.Setting);
  try {
    SaveSettings(context_);
  } catch (const std::exception& e) {
    // The error text is read as UTF-8 and shown under the application's name.
    QMessageBox::critical(this, QApplication::applicationName(), QString::fromUtf8(e.what()));
    return;
  }
  accept();
}

void SaverSettingsDialog::CancelClick() {
  reject();
}

void SaverSettingsDialog::WebsiteLinkClick(const QString& address) {
  platform::ShellOpenWebAddress(address.toStdString());
}

QWidget* OpenSaverSettingsDialog() {
  // The look comes first, because the constructor measures the dialog after polishing it.
  widgets::UseLook(Saver().Location.ExeDir);
  auto* form = new SaverSettingsDialog(Saver());
  // Qt deletes the dialog on close, after which the returned pointer must not be used.
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
  return form;
}

}  // namespace dorix
