/*
 * Builds a built saver's settings dialog with three tabs (Options, Readme, About) under a title
 * panel and over OK and Cancel. The Options controls are made from the DistributeControls table
 * and kept in controls_ in table order, so one index links table row, widget and DistributeOptions
 * entry. Each show the program requests reloads everything from the SaverContext: author, website,
 * saver name, readme and, through OptionsFromSettings and ShowOptions, the controls. OK reads the
 * controls back with ShownOptions, stores them into the context's setting and saves; Cancel only
 * rejects.
 */
#include "settingsdialog/DistributeConfigForm.h"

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
  // Converts using the view's length, so the text needs no terminating null.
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
      control = new widgets::TColorComboBox;
      break;
    case DistributeKind::Spin:
      control = new widgets::TSpinEdit(row.Min, row.Max);
      break;
  }
  // The widget is created without a parent; adding it to a layout in BuildOptionsPage reparents it
  // to the page.
  control->setObjectName(Text(row.Control));
  return control;
}

// A control's value as DistributeOptions keeps it: a button's mark as 0 or 1, a
// colour's bits, a spin edit's number.
int64_t ValueOf(DistributeKind kind, const QWidget* control) {
  switch (kind) {
    case DistributeKind::Radio:
    case DistributeKind::Check:
      // Each static cast relies on kind matching what MakeControl created for the same row.
      return static_cast<const QAbstractButton*>(control)->isChecked() ? 1 : 0;
    case DistributeKind::Colour:
      return static_cast<const widgets::TColorComboBox*>(control)->Value();
    case DistributeKind::Spin:
      return static_cast<const widgets::TSpinEdit*>(control)->Value();
  }
  return 0;
}

void SetValueOf(DistributeKind kind, QWidget* control, int64_t value) {
  switch (kind) {
    case DistributeKind::Radio:
    case DistributeKind::Check:
      // Any nonzero value marks a button; a colour keeps only its low 32 bits, and a spin number
      // is narrowed to int.
      static_cast<QAbstractButton*>(control)->setChecked(value != 0);
      break;
    case DistributeKind::Colour:
      static_cast<widgets::TColorComboBox*>(control)->SetValue(static_cast<uint32_t>(value));
      break;
    case DistributeKind::Spin:
      static_cast<widgets::TSpinEdit*>(control)->SetValue(static_cast<int>(value));
      break;
  }
}

}  // namespace

TDistributeConfigForm::TDistributeConfigForm(SaverContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      context_(context) {
  setObjectName(QStringLiteral("DistributeConfigForm"));
  setWindowTitle(QStringLiteral("Setting"));

  // The caption stays empty until FormShow sets the saver's name.
  TitlePanel = Named(new widgets::TFlatPanel({}, this), "TitlePanel");
  TitlePanel->setProperty("role", "title");
  TitlePanel->setFont(widgets::TitleFont(font(), 1.5));
  TitlePanel->setMinimumHeight(QFontMetrics(TitlePanel->font()).height() * 2);

  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  PageControl1->addTab(BuildOptionsPage(), QStringLiteral("Options"));
  PageControl1->addTab(BuildReadmePage(), QStringLiteral("Readme"));
  PageControl1->addTab(BuildAboutPage(), QStringLiteral("About"));

  _BtnOK = Named(new QPushButton(QStringLiteral("&OK"), this), "_BtnOK");
  _BtnOK->setDefault(true);
  Button1 = Named(new QPushButton(QStringLiteral("&Cancel"), this), "Button1");
  connect(_BtnOK, &QPushButton::clicked, this, &TDistributeConfigForm::_BtnOKClick);
  connect(Button1, &QPushButton::clicked, this, &TDistributeConfigForm::Button1Click);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(_BtnOK);
  buttons->addWidget(Button1);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(8, 6, 8, 8);
  body->addWidget(PageControl1, 1);
  body->addLayout(buttons);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addWidget(TitlePanel);
  root->addLayout(body, 1);

  // The sheet changes sizes, so measure once it applies.
  ensurePolished();
  // The size is at least 412 by 304 and grows only where the contents need it: a minimum hint of
  // 380 by 330 gives 412 by 330.
  setFixedSize(kClientSize.expandedTo(minimumSizeHint()));
  widgets::CentreOnDesktop(this);
}

template <typename W>
W* TDistributeConfigForm::Control(std::string_view name) const {
  // The row index is the address difference between the named row and the table's start. controls_
  // must already hold every row, which BuildOptionsPage ensures by filling it first.
  const size_t row = static_cast<size_t>(&DistributeControlNamed(name) - DistributeControls().data());
  return static_cast<W*>(controls_[row]);
}

QWidget* TDistributeConfigForm::BuildOptionsPage() {
  auto* page = new QWidget;
  // Filled in table order so that controls_[i] belongs to DistributeControls()[i]; the named
  // members below are only typed views of these widgets.
  for (const DistributeControl& row : DistributeControls()) controls_.push_back(MakeControl(row));
  OriginalRadio = Control<QRadioButton>("OriginalRadio");
  StretchRadio = Control<QRadioButton>("StretchRadio");
  NormalizeRadio = Control<QRadioButton>("NormalizeRadio");
  RandomizeRadio = Control<QRadioButton>("RandomizeRadio");
  BackcolorCb = Control<widgets::TColorComboBox>("BackcolorCb");
  IntervalEdit = Control<widgets::TSpinEdit>("IntervalEdit");
  SpeedEdit = Control<widgets::TSpinEdit>("SpeedEdit");
  PlayMusicCheck = Control<QCheckBox>("PlayMusicCheck");
  CaptionCheck = Control<QCheckBox>("CaptionCheck");

  // The colour and the numbers, each beside its label.
  auto* transition = new QGroupBox(QStringLiteral("Transition Setting"), page);
  auto* form = new QFormLayout(transition);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  const std::span<const DistributeControl> rows = DistributeControls();
  // Only Colour and Spin rows go into the form, each captioned by its row; the radios and check
  // boxes are placed by hand in the grid.
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].Kind == DistributeKind::Colour || rows[i].Kind == DistributeKind::Spin)
      form->addRow(Text(rows[i].Caption), controls_[i]);

  auto* grid = new QGridLayout(page);
  grid->addWidget(RadioPair(QStringLiteral("Image Size"), OriginalRadio, StretchRadio, page), 0, 0);
  grid->addWidget(RadioPair(QStringLiteral("Image Sequence"), NormalizeRadio, RandomizeRadio, page), 1, 0);
  // The group spans rows 0 and 1 of the second column beside both radio pairs, and the empty row 3
  // takes the spare height.
  grid->addWidget(transition, 0, 1, 2, 1);
  grid->addWidget(PlayMusicCheck, 2, 0);
  grid->addWidget(CaptionCheck, 2, 1);
  grid->setRowStretch(3, 1);
  return page;
}

QWidget* TDistributeConfigForm::BuildReadmePage() {
  auto* page = new QWidget;
  Memo1 = Named(new QPlainTextEdit(page), "Memo1");
  Memo1->setReadOnly(true);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(Memo1);
  return page;
}

QWidget* TDistributeConfigForm::BuildAboutPage() {
  auto* page = new QWidget;
  AuthorLabel = Named(new QLabel(page), "AuthorLabel");
  AuthorLabel->setTextFormat(Qt::PlainText);
  AuthorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  AuthorLabel->setWordWrap(true);  // the dialog keeps its size whatever the author wrote
  WebsiteLabel = Named(new widgets::TLinkLabel({}, page), "WebsiteLabel");
  _TextWebsite = Named(new widgets::TLinkLabel(QString::fromLatin1(kMakerWebsite), page), "_TextWebsite");
  // Each link opens its own text as it is when clicked, so WebsiteLabel follows whatever FormShow
  // last put in it.
  connect(WebsiteLabel, &widgets::TLinkLabel::clicked, this,
          [this] { _TextWebsiteClick(WebsiteLabel->text()); });
  connect(_TextWebsite, &widgets::TLinkLabel::clicked, this,
          [this] { _TextWebsiteClick(_TextWebsite->text()); });

  auto* grid = new QGridLayout(page);
  grid->setColumnStretch(1, 1);
  grid->addWidget(Heading(QStringLiteral("Author: "), page), 0, 0);
  grid->addWidget(AuthorLabel, 0, 1);
  grid->addWidget(Heading(QStringLiteral("Website:"), page), 1, 0);
  grid->addWidget(WebsiteLabel, 1, 1, Qt::AlignLeft);
  grid->setRowStretch(2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Powered by: ") + QString::fromLatin1(kProductTitle), page), 3, 0,
                  1, 2);
  grid->addWidget(_TextWebsite, 4, 0, 1, 2, Qt::AlignLeft);
  return page;
}

void TDistributeConfigForm::showEvent(QShowEvent* event) {
  // Spontaneous shows, such as the window system restoring the window, keep the user's unsaved
  // edits; only shows the program requests reload from the settings.
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}

void TDistributeConfigForm::FormShow() {
  const TSaverSetting& s = context_.Setting;
  PageControl1->setCurrentIndex(0);
  AuthorLabel->setText(QString::fromStdString(s.Author));
  WebsiteLabel->setText(QString::fromStdString(s.Website));
  TitlePanel->SetCaption(QString::fromStdString(context_.Location.SaverName));
  // An absent or unreadable readme leaves the page empty.
  Memo1->setPlainText(QString::fromStdString(ReadmeText(context_.Location)));

  // Check boxes that are not offered come out unchecked and disabled.
  ShowOptions(OptionsFromSettings(s));
}

void TDistributeConfigForm::ShowOptions(const DistributeOptions& o) {
  const std::span<const DistributeControl> rows = DistributeControls();
  for (size_t i = 0; i < rows.size(); ++i) {
    // Both the enabled state and the value come from row i: an unoffered check box is disabled
    // and, since OptionsFromSettings left it at 0, unchecked.
    controls_[i]->setEnabled(o.Offered(rows[i].Control));
    SetValueOf(rows[i].Kind, controls_[i], o.Number(rows[i].Control));
  }
}

DistributeOptions TDistributeConfigForm::ShownOptions() const {
  DistributeOptions o;
  const std::span<const DistributeControl> rows = DistributeControls();
  // Every entry is set from its widget, disabled ones included; offered_ keeps its default of
  // true, which StoreOptions does not read.
  for (size_t i = 0; i < rows.size(); ++i) o.SetNumber(rows[i].Control, ValueOf(rows[i].Kind, controls_[i]));
  return o;
}

void TDistributeConfigForm::_BtnOKClick() {
  // The options reach context_.Setting before the write, so a failed save leaves them stored in
  // memory while the dialog stays open for another try.
  StoreOptions(ShownOptions(), context_.Setting);
  try {
    SaveSettings(context_);
  } catch (const std::exception& e) {
    // The exception's message is shown as UTF-8 under the application's name.
    QMessageBox::critical(this, QApplication::applicationName(), QString::fromUtf8(e.what()));
    return;
  }
  accept();
}

void TDistributeConfigForm::Button1Click() {
  reject();
}

void TDistributeConfigForm::_TextWebsiteClick(const QString& address) {
  platform::ShellOpenWebAddress(address.toStdString());
}

QWidget* OpenDistributeConfigForm() {
  // The look is applied before the dialog is built, because the constructor measures its size once
  // polished.
  widgets::UseLook(Saver().Location.ExeDir);
  auto* form = new TDistributeConfigForm(Saver());
  // Qt deletes the dialog when it closes; after that the returned pointer must not be used.
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
  return form;
}

}  // namespace dorix
