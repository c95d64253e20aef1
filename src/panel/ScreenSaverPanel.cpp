/*
 * Builds the Screen Saver dialog: a drawn monitor with a live preview, a saver drop-down with
 * Settings and Preview buttons, the wait and password controls, and OK, Cancel and Apply. Values
 * are read and written through the panel choices functions. The last applied values are kept in
 * shown_, and Apply is enabled only while the controls differ from them. The preview runs either
 * as a child process given the monitor's native window or, without one, as a PreviewForm drawn
 * inside the monitor. Running a saver's settings or full show disables the dialog until that
 * process ends, and then the preview restarts.
 */
#include "panel/ScreenSaverPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "base/FileName.h"
#include "installer/Places.h"
#include "panel/MonitorPicture.h"
#include "platform/ExePath.h"
#include "platform/IniFile.h"
#include "runtime/PreviewForm.h"
#include "runtime/Settings.h"
#include "widgets/Centre.h"
#include "widgets/FlatPanel.h"
#include "widgets/FormHelpers.h"
#include "widgets/Look.h"
#include "widgets/SpinEdit.h"

namespace dorix {

using widgets::Named;

namespace {

const char kCaption[] = "Screen Saver";

std::string SystemFolder() {
  return installer::Places::FromEnvironment().Folder(installer::Place::Sys);
}

// Asks the process to end and waits up to two seconds, then kills it and waits one more; a null or
// idle process is left alone.
void Stop(QProcess* process) {
  if (!process || process->state() == QProcess::NotRunning) return;
  process->terminate();
  if (!process->waitForFinished(2000)) {
    process->kill();
    process->waitForFinished(1000);
  }
}

}  // namespace

ScreenSaverPanel::ScreenSaverPanel(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ScreenSaverPanel"));
  setWindowTitle(QString::fromLatin1(kCaption));

  TitlePanel = Named(new widgets::FlatPanel(QString::fromLatin1(kCaption), this), "TitlePanel");
  TitlePanel->setProperty("role", "title");
  TitlePanel->setFont(widgets::TitleFont(font(), 1.5));
  TitlePanel->setMinimumHeight(QFontMetrics(TitlePanel->font()).height() * 2);

  Monitor = new MonitorPicture(this);

  auto* group = new QGroupBox(QStringLiteral("Screen saver"), this);
  SaverCombo = Named(new QComboBox(group), "SaverCombo");
  SaverCombo->setMinimumContentsLength(18);
  SaverCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  SettingsButton = Named(new QPushButton(QStringLiteral("Se&ttings..."), group), "SettingsButton");
  PreviewButton = Named(new QPushButton(QStringLiteral("Pre&view"), group), "PreviewButton");
  WaitEdit =
      Named(new widgets::SpinEdit(int(panel::kShortestWaitMinutes), int(panel::kLongestWaitMinutes), group),
            "WaitEdit");
  PasswordCheck = Named(new QCheckBox(QStringLiteral("&Password protected"), group), "PasswordCheck");
  auto* wait = new QLabel(QStringLiteral("&Wait:"), group);
  wait->setBuddy(WaitEdit);
  LockNoteLabel = Named(new QLabel(QString::fromStdString(panel::LockNote()), group), "LockNoteLabel");
  LockNoteLabel->setWordWrap(true);
  // The note shows only when LockNote has a reason why this session cannot lock.
  LockNoteLabel->setVisible(!LockNoteLabel->text().isEmpty());

  auto* chooser = new QHBoxLayout;
  chooser->addWidget(SaverCombo, 1);
  chooser->addWidget(SettingsButton);
  chooser->addWidget(PreviewButton);
  auto* timing = new QHBoxLayout;
  timing->addWidget(wait);
  timing->addWidget(WaitEdit);
  timing->addWidget(new QLabel(QStringLiteral("minutes"), group));
  timing->addSpacing(16);
  timing->addWidget(PasswordCheck);
  timing->addStretch(1);
  auto* inside = new QVBoxLayout(group);
  inside->addLayout(chooser);
  inside->addLayout(timing);
  inside->addWidget(LockNoteLabel);

  OkButton = Named(new QPushButton(QStringLiteral("&OK"), this), "OkButton");
  OkButton->setDefault(true);
  CancelButton = Named(new QPushButton(QStringLiteral("&Cancel"), this), "CancelButton");
  ApplyButton = Named(new QPushButton(QStringLiteral("&Apply"), this), "ApplyButton");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  buttons->addWidget(ApplyButton);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(8, 8, 8, 8);
  // A spacing of its own, which the buttons' row takes on: a nested layout would take the
  // root's 0 and set the buttons against each other and the group.
  body->setSpacing(8);
  body->addWidget(Monitor, 0, Qt::AlignHCenter);
  body->addWidget(group);
  body->addLayout(buttons);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addWidget(TitlePanel);
  root->addLayout(body, 1);

  const panel::PanelValues values = panel::ReadPanelValues(SystemFolder());
  // The active saver is passed in so that it joins the list even when it lies outside the system
  // folder.
  choices_ = panel::SaverChoices(SystemFolder(), values.program);
  for (const auto& c : choices_) SaverCombo->addItem(QString::fromStdString(c.name));
  ShowValues(values);
  // shown_ is taken from the controls rather than from values, so a program path spelled
  // differently from its list entry does not count as a change.
  shown_ = Values();

  connect(SaverCombo, &QComboBox::currentIndexChanged, this, &ScreenSaverPanel::ChoiceChanged);
  connect(WaitEdit, &QSpinBox::valueChanged, this, &ScreenSaverPanel::Changed);
  connect(PasswordCheck, &QCheckBox::toggled, this, &ScreenSaverPanel::Changed);
  connect(SettingsButton, &QPushButton::clicked, this, &ScreenSaverPanel::SettingsClick);
  connect(PreviewButton, &QPushButton::clicked, this, &ScreenSaverPanel::PreviewClick);
  connect(OkButton, &QPushButton::clicked, this, &ScreenSaverPanel::OkClick);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(ApplyButton, &QPushButton::clicked, this, &ScreenSaverPanel::Apply);
  // Called once by hand because ShowValues ran before the signals were connected, so the buttons'
  // states are not yet set.
  Changed();

  ensurePolished();
  setFixedSize(sizeHint());
  widgets::CentreOnDesktop(this);
}

ScreenSaverPanel::~ScreenSaverPanel() {
  StopPreview();
  Stop(running_);
}

qint64 ScreenSaverPanel::PreviewProcessId() const {
  // Returns 0 when there is no preview process or it has ended.
  return preview_ && preview_->state() != QProcess::NotRunning ? preview_->processId() : 0;
}

QWidget* ScreenSaverPanel::PreviewInPlace() const {
  return inPlace_;
}

void ScreenSaverPanel::ShowValues(const panel::PanelValues& values) {
  SaverCombo->setCurrentIndex(int(panel::ChoiceIndex(choices_, values.program)));
  WaitEdit->SetValue(int(values.waitMinutes));
  PasswordCheck->setChecked(values.secure);
}

panel::PanelValues ScreenSaverPanel::Values() const {
  panel::PanelValues values;
  const int index = SaverCombo->currentIndex();
  // Index 0 ("(None)") and -1 (nothing selected) both leave the program empty.
  if (index > 0 && size_t(index) < choices_.size()) values.program = choices_[size_t(index)].program;
  values.waitMinutes = uint32_t(WaitEdit->Value());
  values.secure = PasswordCheck->isChecked();
  return values;
}

void ScreenSaverPanel::Changed() {
  const bool saver = !Values().program.empty();
  SettingsButton->setEnabled(saver);
  PreviewButton->setEnabled(saver);
  ApplyButton->setEnabled(Values() != shown_);
}

void ScreenSaverPanel::ChoiceChanged() {
  Changed();
  // Each new choice replaces the running preview at once.
  StartPreview();
}

void ScreenSaverPanel::showEvent(QShowEvent* event) {
  // Only shows that the program itself causes start a preview; spontaneous ones from the window
  // system leave the current preview alone.
  QDialog::showEvent(event);
  // Once the screen window is there for the preview to find.
  if (!event->spontaneous()) QTimer::singleShot(0, this, &ScreenSaverPanel::StartPreview);
}

void ScreenSaverPanel::closeEvent(QCloseEvent* event) {
  // Closing ends the preview at once instead of leaving it to the destructor.
  StopPreview();
  QDialog::closeEvent(event);
}

void ScreenSaverPanel::StartPreview() {
  // Any current preview ends first, so at most one runs at a time.
  StopPreview();
  const std::string program = Values().program;
  // There is no preview while the dialog is hidden or while a saver runs from Settings or Preview;
  // RunSaver's end handlers call this again.
  if (program.empty() || !isVisible() || running_) return;
  // A native screen window exists only on X11; there the saver runs as its own process with /p and
  // that window's id.
  if (const WindowId screen = Monitor->ScreenWindow()) {
    preview_ = new QProcess(this);
    preview_->setProcessChannelMode(QProcess::ForwardedChannels);
    preview_->start(QString::fromStdString(program), {QStringLiteral("/p"), QString::number(screen)});
    return;
  }
  // Every saver is this program under another name: its compact show is ours to draw,
  // with its settings, read afresh each time (Settings... may have changed them).
  inPlaceSaver_ = std::make_unique<SaverContext>();
  LoadSettings(*inPlaceSaver_, program);
  inPlace_ = new PreviewForm(*inPlaceSaver_, 0, Monitor->Screen());
  inPlace_->setAttribute(Qt::WA_TransparentForMouseEvents);
  inPlace_->setGeometry(Monitor->Screen()->rect());
  inPlace_->show();
}

void ScreenSaverPanel::StopPreview() {
  if (inPlace_) {
    delete inPlace_;  // before the settings it shows
    inPlace_ = nullptr;
    inPlaceSaver_.reset();
  }
  if (!preview_) return;
  Stop(preview_);
  preview_->deleteLater();
  preview_ = nullptr;
  // Repaints the screen widget so that it shows its black fill again in place of the last preview
  // frame.
  Monitor->Screen()->update();
}

void ScreenSaverPanel::RunSaver(const QStringList& arguments) {
  const std::string program = Values().program;
  if (program.empty() || running_) return;
  StopPreview();
  // running_ doubles as the busy flag: while it is set, RunSaver and StartPreview do nothing.
  running_ = new QProcess(this);
  running_->setProcessChannelMode(QProcess::ForwardedChannels);
  setEnabled(false);
  connect(running_, &QProcess::finished, this, [this] {
    running_->deleteLater();
    running_ = nullptr;
    setEnabled(true);
    StartPreview();
  });
  // Only a failed start is handled here, since a process that never started sends no finished
  // signal.
  connect(running_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    running_->deleteLater();
    running_ = nullptr;
    setEnabled(true);
    StartPreview();
  });
  running_->start(QString::fromStdString(program), arguments);
}

void ScreenSaverPanel::SettingsClick() {
  RunSaver({});
}

void ScreenSaverPanel::PreviewClick() {
  RunSaver({QStringLiteral("/s")});
}

bool ScreenSaverPanel::Apply() {
  const panel::PanelValues values = Values();
  panel::Applied applied;
  try {
    // The fallback watcher is the one beside this panel's own executable.
    applied = panel::ApplyPanelValues(values, shown_, activation::WatcherBeside(platform::ExecutablePath()));
  } catch (const IniWriteError& e) {
    QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
    // Returning false keeps OK from closing the dialog.
    return false;
  }
  // The applied values become the new baseline, so Apply is disabled until something changes
  // again.
  shown_ = values;
  Changed();
  QString warning = QString::fromStdString(applied.changes.warning);
  // A watcher is reported only when no idle source was found or it did not start; other outcomes
  // add nothing to the warning.
  if (applied.watcher && (applied.watcher->status == activation::WatcherStatus::NoIdleSource ||
                          applied.watcher->status == activation::WatcherStatus::NotStarted))
    warning += (warning.isEmpty() ? "" : "\n") +
               QString::fromStdString(activation::WatcherStartText(*applied.watcher));
  if (!warning.isEmpty()) QMessageBox::warning(this, windowTitle(), warning);
  return true;
}

void ScreenSaverPanel::OkClick() {
  // OK writes only when something changed, and the dialog stays open if the write failed.
  if (Values() != shown_ && !Apply()) return;
  accept();
}

QWidget* OpenScreenSaverPanel() {
  // The look is loaded from the executable's folder before any widget is made.
  widgets::UseLook(FolderPart(platform::ExecutablePath()));
  auto* panel = new ScreenSaverPanel;
  // The dialog is deleted when it closes, so the returned pointer must not be used after that.
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->show();
  return panel;
}

}  // namespace dorix
