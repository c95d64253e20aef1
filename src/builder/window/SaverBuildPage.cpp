/*
 * The last step of the wizard: four stacked sheets (name, author and website, readme, build
 * report) under a row of Back, Next and Build buttons, and the build run itself. A build goes
 * BuildClick, AskForOutput, then Build, which saves the project, keeps a Pending and starts the
 * background picture check. PicturesChecked then asks about pictures that cannot be shown, writes
 * the install script, and RunCompiler starts the compiler, whose reports come back through
 * WMCopyData. pending_ and the compiler's running state make up Busy, which ShowFields and
 * StopBuildToClose consult. busyCursor_ keeps the wait cursor pushed at most once until a report,
 * a cancel, a stop or destruction restores it.
 */
#include "builder/window/SaverBuildPage.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "builder/project/ProjectFile.h"
#include "builder/window/CompilerRun.h"
#include "builder/window/DialogFolders.h"
#include "builder/window/PageHost.h"
#include "builder/window/PictureCheck.h"
#include "installer/CompilerProtocol.h"
#include "widgets/FormHelpers.h"
#include "widgets/SpeedButton.h"

namespace dorix {

using widgets::Named;

namespace {

// The hint under the name and author sheets; it is made without a parent, and MakeSheet gives it
// the sheet.
QLabel* Note(QWidget* parent) {
  auto* note =
      new QLabel(QStringLiteral("Note: Click \"Build\" button to create your own screen saver "
                                "installation, or click \"Next\" to input more information (Optional)."),
                 parent);
  note->setWordWrap(true);
  return note;
}

// Wraps a group, and the note when there is one, in a parentless sheet for the stack; the group
// takes all the spare height and the note keeps its own, while a null note (readme and report
// sheets) leaves the group alone.
QWidget* MakeSheet(QGroupBox* group, QLabel* note) {
  auto* sheet = new QWidget;
  group->setParent(sheet);
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(group, 1);
  if (note) {
    note->setParent(sheet);
    column->addWidget(note);
  }
  return sheet;
}

// The confirmation dialog that ends a run: true for Yes. Where "Yes" and "No" would not
// say what they do, the buttons say it, and the detail line says what Yes does.
struct Answers {
  // An empty text keeps the box's own label for that button; an empty detail leaves the
  // informative line blank.
  QString yes;
  QString no;
  QString detail;
};
// Any way of leaving the box other than Yes, including closing it, gives false; Yes is the
// default, so Enter confirms.
bool Confirm(QWidget* parent, const QString& question, const Answers& answers = {}) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), question,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::Yes);
  if (!answers.yes.isEmpty()) box.button(QMessageBox::Yes)->setText(answers.yes);
  if (!answers.no.isEmpty()) box.button(QMessageBox::No)->setText(answers.no);
  box.setInformativeText(answers.detail);
  return box.exec() == QMessageBox::Yes;
}

// A process's output, a line at a time, into the status memo.
void AppendLines(QPlainTextEdit* memo, QProcess* process, bool atEnd) {
  // Only whole lines are taken while the process runs; at its end the rest is taken too, so
  // "abc\ndef" shows "abc" at once and "def" only when more comes or the process finishes.
  while (process->canReadLine() || (atEnd && process->bytesAvailable() > 0)) {
    QString line = QString::fromUtf8(process->readLine());
    while (line.endsWith(u'\n') || line.endsWith(u'\r')) line.chop(1);
    memo->appendPlainText(line);
  }
}

}  // namespace

// The sheets are built before any connect below, because the Build...Sheet methods create
// NameEdit, AuthorEdit, WebsiteEdit and LoadReadmeButton; their insertion order gives the indices
// that Default, Author and Building are compared with.
SaverBuildPage::SaverBuildPage(QWidget* parent, PageHost& host)
    : QWidget(parent), host_(host), model_(host.Model()) {
  // random_ is handed to MakeBuildNames on each build.
  random_.SeedFromClock();

  BuildSheets = Named(new QStackedWidget(this), "BuildSheets");
  BuildSheets->addWidget(BuildDefaultSheet());
  BuildSheets->addWidget(BuildAuthorSheet());
  BuildSheets->addWidget(BuildReadmeSheet());
  BuildSheets->addWidget(BuildStatusSheet());

  FirstStepArrow = Named(new widgets::SpeedButton(style()->standardIcon(QStyle::SP_ArrowLeft),
                                                  QStringLiteral("Back (5/5)"), this),
                         "FirstStepArrow");
  FirstStepArrow->setText(QStringLiteral("Back to the first step"));
  BackButton = Named(new QPushButton(QStringLiteral("<< Bac&k"), this), "BackButton");
  // currentChanged is connected after the sheets are added, so the starting state for the Default
  // sheet is set here by hand.
  BackButton->setEnabled(false);
  NextButton = Named(new QPushButton(QStringLiteral("&Next >>"), this), "NextButton");
  BuildButton = Named(new QPushButton(QStringLiteral("B&uild"), this), "BuildButton");

  connect(NextButton, &QPushButton::clicked, this, &SaverBuildPage::NextClick);
  connect(BackButton, &QPushButton::clicked, this, &SaverBuildPage::BackClick);
  connect(BuildSheets, &QStackedWidget::currentChanged, this, &SaverBuildPage::BuildSheetChanged);
  // Return in any of the three fields acts as the Build button, and only while that button is
  // enabled.
  for (QLineEdit* edit : {NameEdit, AuthorEdit, WebsiteEdit})
    connect(edit, &QLineEdit::returnPressed, this, &SaverBuildPage::NameEditKeyDown);
  // The name is the project's, saved and loaded with it.
  connect(NameEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { model_.SetSaverName(text.toStdString()); });
  connect(LoadReadmeButton, &QPushButton::clicked, this, &SaverBuildPage::LoadReadmeClick);
  // Check_ and Compiler_ are children of the page; the progress bar's range is set by Build before
  // each check.
  Check_ = new PictureCheck(this);
  connect(Check_, &PictureCheck::Progress, this, [this](int done, int) { StatusProgress->setValue(done); });
  connect(Check_, &PictureCheck::Finished, this, &SaverBuildPage::PicturesChecked);
  Compiler_ = new CompilerRun(this);
  // Each compiler report reaches WMCopyData as its code and text.
  connect(Compiler_, &CompilerRun::Reported, this,
          [this](int code, const QString& text) { WMCopyData(code, text.toStdString()); });
  connect(BuildButton, &QPushButton::clicked, this, &SaverBuildPage::BuildClick);

  auto* row = new QHBoxLayout;
  row->addWidget(FirstStepArrow);
  row->addStretch(1);
  row->addWidget(BackButton);
  row->addWidget(NextButton);
  row->addWidget(BuildButton);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->addWidget(BuildSheets, 1);
  column->addLayout(row);
}

// Each Build...Sheet sets the member pointers of its own controls and returns the named sheet for
// the stack.
QWidget* SaverBuildPage::BuildDefaultSheet() {
  auto* group = new QGroupBox(QStringLiteral("Screen Saver Name"));
  NameEdit = Named(new QLineEdit(group), "NameEdit");
  auto* form = new QFormLayout(group);
  form->addRow(QStringLiteral("N&ame:"), NameEdit);
  return Named(MakeSheet(group, Note(nullptr)), "Default");
}

QWidget* SaverBuildPage::BuildAuthorSheet() {
  auto* group = new QGroupBox(QStringLiteral("Author Information"));
  AuthorEdit = Named(new QLineEdit(group), "AuthorEdit");
  WebsiteEdit = Named(new QLineEdit(QStringLiteral("http://"), group), "WebsiteEdit");
  auto* form = new QFormLayout(group);
  form->addRow(QStringLiteral("&Author:"), AuthorEdit);
  form->addRow(QStringLiteral("&Website:"), WebsiteEdit);
  return Named(MakeSheet(group, Note(nullptr)), "author");
}

QWidget* SaverBuildPage::BuildReadmeSheet() {
  auto* group = new QGroupBox(QStringLiteral("Readme Text"));
  ReadmeMemo = Named(new QPlainTextEdit(group), "ReadmeMemo");
  ReadmeMemo->setAccessibleName(QStringLiteral("Readme text"));
  // Tab leaves the memo for the next control; the readme needs no tabs of its own.
  ReadmeMemo->setTabChangesFocus(true);
  // In its own sheet, as a font set on the widget alone gives way to the look's polish.
  ReadmeMemo->setStyleSheet(QStringLiteral("QPlainTextEdit { font-family: Verdana; }"));
  LoadReadmeButton = Named(new QPushButton(QStringLiteral("&Load From File..."), group), "LoadReadmeButton");
  auto* column = new QVBoxLayout(group);
  column->addWidget(ReadmeMemo, 1);
  column->addWidget(LoadReadmeButton, 0, Qt::AlignRight);
  return Named(MakeSheet(group, nullptr), "readme");
}

// The group is kept as StatusGroup so each stage can retitle it; the progress bar stays hidden
// until a picture check runs.
QWidget* SaverBuildPage::BuildStatusSheet() {
  auto* group = new QGroupBox(QString::fromLatin1(kBuildingTitle));
  StatusGroup = Named(group, "StatusGroup");
  StatusMemo = Named(new QPlainTextEdit(group), "StatusMemo");
  StatusMemo->setAccessibleName(QStringLiteral("Build report"));
  StatusMemo->setTabChangesFocus(true);
  StatusMemo->setReadOnly(true);
  StatusMemo->setFrameShape(QFrame::NoFrame);
  StatusMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  StatusProgress = Named(new QProgressBar(group), "StatusProgress");
  // With value 3 and maximum 12 the bar reads "3 of 12 pictures".
  StatusProgress->setFormat(QStringLiteral("%v of %m pictures"));
  StatusProgress->setAccessibleName(QStringLiteral("Pictures checked"));
  StatusProgress->hide();
  auto* column = new QVBoxLayout(group);
  column->addWidget(StatusProgress);
  column->addWidget(StatusMemo);
  return Named(MakeSheet(group, nullptr), "build");
}

SaverBuildPage::~SaverBuildPage() {
  // A build still waiting for its first report must not leave the busy cursor behind.
  RestoreCursor();
}

void SaverBuildPage::ShowName() {
  NameEdit->setText(QString::fromStdString(model_.SaverName()));
}

// True from Build until PicturesChecked takes the pending build, and again while the compiler
// runs.
bool SaverBuildPage::Busy() const {
  return pending_.has_value() || Compiler_->Running();
}

void SaverBuildPage::ShowFields() {
  // The report sheet is left for Default only when nothing is running; focus goes to the name only
  // when that sheet shows and the page is visible.
  if (!Busy() && BuildSheets->currentIndex() == Building) BuildSheets->setCurrentIndex(Default);
  // The name first, whole, ready to be typed over.
  if (BuildSheets->currentIndex() != Default || !isVisible()) return;
  NameEdit->setFocus(Qt::TabFocusReason);
  NameEdit->selectAll();
}

void SaverBuildPage::LoadReadmeClick() {
  // The open dialog is shared through the host, so its filter and title are set afresh on each
  // use; only the first chosen file is read.
  QFileDialog& open = host_.OpenDialog();
  open.setNameFilter(QStringLiteral("*.txt"));
  open.setWindowTitle(QStringLiteral("Open"));
  const QStringList chosen = host_.Folders().Run(open, FolderKind::Texts);
  if (!chosen.isEmpty()) ImportReadme(chosen.first());
}

void SaverBuildPage::ImportReadme(const QString& path) {
  QFile file(path);
  // Text mode turns line endings into newlines; on failure the memo keeps its text and the error
  // is shown.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    host_.ShowError(QStringLiteral("Cannot open file %1").arg(path));
    return;
  }
  ReadmeMemo->setPlainText(QString::fromUtf8(file.readAll()));
}

// False when the dialog is cancelled or replacing is refused; chosen is written only on success.
bool SaverBuildPage::AskForOutput(QString& chosen) {
  QFileDialog& save = host_.SaveDialog();
  save.setNameFilter(QStringLiteral("*.exe"));
  const QString title = QStringLiteral("Save screen saver installation as...");
  save.setWindowTitle(title);
  // The installer is named after the saver it installs, until the user names it.
  QString name;
  // A blank name field leaves the suggested file name empty; otherwise the saver name derived from
  // the field gets ".exe".
  if (!NameEdit->text().trimmed().isEmpty())
    name = QString::fromStdString(builder::SaverNameOf(NameEdit->text().toStdString(), {})) +
           QStringLiteral(".exe");
  const QStringList files = host_.Folders().Run(save, FolderKind::Installers, {}, name);
  if (files.isEmpty()) return false;
  builder::BuildNames names;
  // The replace question names the file CompiledFile derives from the chosen path, with the chosen
  // path passed beside it.
  names.outputFile = builder::InstallerFileName(files.first().toStdString());
  if (!ReplaceConfirmed(this, title, files.first(), QString::fromStdString(names.CompiledFile())))
    return false;
  chosen = files.first();
  return true;
}

// A name with a problem is reported and refused; a name without one passes silently.
bool SaverBuildPage::SaverNameAccepted(const std::string& name) {
  const std::optional<std::string> problem = builder::SaverNameProblem(name);
  if (problem)
    host_.ShowError(QStringLiteral("A saver cannot be named \"%1\": %2.")
                        .arg(QString::fromStdString(name), QString::fromStdString(*problem)));
  return !problem;
}

void SaverBuildPage::BuildClick() {
  // A name the field gives is judged before an output is asked for.
  const std::string field = NameEdit->text().toStdString();
  // A blank field is not judged here; Build judges the name MakeBuildNames derives in every case.
  if (!NameEdit->text().trimmed().isEmpty() && !SaverNameAccepted(builder::SaverNameOf(field, {}))) return;
  QString chosen;
  if (AskForOutput(chosen)) Build(chosen);
}

// True once the picture check has started; false when the name is refused, the output would be a
// file the build uses, or the save fails, and then nothing has changed.
bool SaverBuildPage::Build(const QString& chosen) {
  const SaverLocation& where = model_.Context().Location;
  // The system folder of this program's platform modules is its own folder.
  builder::BuildNames names = builder::MakeBuildNames(chosen.toStdString(), NameEdit->text().toStdString(),
                                                      where.InstallDir, where.ExeDir, where.ExeDir, random_);
  if (!SaverNameAccepted(names.newSaverName)) return false;
  builder::BuildProject project;
  project.working = model_.Context().Ini.get();
  project.author = AuthorEdit->text().toStdString();
  project.website = WebsiteEdit->text().toStdString();
  project.pictures = model_.Images().CheckedPaths();
  project.music = model_.Music().CheckedPaths();
  project.readme = ReadmeMemo->toPlainText().toStdString();
  // The installer replaces its output, and the run deletes it first.
  if (const auto own =
          installer::OwnFileAt(names.CompiledFile(), builder::FilesTheBuildUses(names, project))) {
    host_.ShowError(
        QStringLiteral("The installation cannot be saved as %1: that is %2, which the build uses. "
                       "Choose another name or folder.")
            .arg(QString::fromStdString(names.CompiledFile()), QString::fromStdString(*own)));
    return false;
  }
  // The built saver gets what the window and its previews show: the lists and the
  // options reach the working settings file before its sections are copied.
  if (!host_.Reporting([this] { host_.SaveProject(); })) return false;
  // The pictures are checked first, in the background; the build goes on when they are.
  pending_ = Pending{names, std::move(project)};
  BuildButton->setEnabled(false);
  SetBusyCursor();
  StatusMemo->clear();
  StatusGroup->setTitle(QString::fromLatin1(kCheckingTitle));
  StatusProgress->setRange(0, static_cast<int>(pending_->project.pictures.size()));
  StatusProgress->setValue(0);
  StatusProgress->show();
  BuildSheets->setCurrentIndex(Building);
  NextButton->setEnabled(false);
  Check_->Start(pending_->project.pictures);
  return true;
}

void SaverBuildPage::PicturesChecked() {
  // The flag records whether the check ended while the stop question was open; PicturesChecked
  // then waits, and StopBuildToClose calls it again if the user keeps the build.
  checkedWhileAsked_ = askingToStop_;
  if (!pending_ || askingToStop_) return;
  // The pending build is moved out and reset, so Busy depends on the compiler alone from here.
  Pending pending = std::move(*pending_);
  pending_.reset();
  StatusProgress->hide();
  const PictureCheck::Result& checked = Check_->Outcome();
  // Only the pictures the check kept go into the saver.
  pending.project.pictures = checked.kept;
  // Told before the build, as the video export tells after its own: the saver is built
  // without the pictures it could not show.
  if (!checked.unshown.isEmpty() && !LeaveOutUnshown(checked.unshown)) {
    EndWithoutBuild();
    return;
  }
  // The names outlive the pending build: retries, clean-up and TestInstallation use them.
  BuildNames_ = pending.names;
  ScriptLines_.clear();
  // "Unable to write to" the settings file, "Cannot create file" the readme or the
  // script: no compiler then, and Build stays available.
  if (!host_.Reporting([&] { ScriptLines_ = builder::WriteInstallScript(*BuildNames_, pending.project); })) {
    EndWithoutBuild();
    return;
  }
  RunCompiler();
}

// The cursor is restored first so the question is not shown under the wait cursor. With 13
// pictures the informative text lists the first 10 and "... and 3 more.", and the detailed text
// lists all 13.
bool SaverBuildPage::LeaveOutUnshown(const QStringList& unshown) {
  RestoreCursor();
  QMessageBox box(QMessageBox::Warning, window()->windowTitle(),
                  unshown.size() == 1
                      ? QStringLiteral("A picture cannot be shown and will be left out of the saver.")
                      : QStringLiteral("%1 pictures cannot be shown and will be left out of the saver.")
                            .arg(unshown.size()),
                  QMessageBox::Ok | QMessageBox::Cancel, this);
  box.setObjectName(QStringLiteral("LeftOutPictures"));
  constexpr qsizetype kListed = 10;
  box.setInformativeText(unshown.size() <= kListed
                             ? unshown.join('\n')
                             : unshown.mid(0, kListed).join('\n') +
                                   QStringLiteral("\n... and %1 more.").arg(unshown.size() - kListed));
  box.setDetailedText(unshown.join('\n'));
  box.button(QMessageBox::Ok)->setText(QStringLiteral("&Build Without Them"));
  return box.exec() == QMessageBox::Ok;
}

// Callers have already reset pending_; the page returns to the Default sheet with Build available.
void SaverBuildPage::EndWithoutBuild() {
  RestoreCursor();
  StatusProgress->hide();
  BuildButton->setEnabled(true);
  BuildSheets->setCurrentIndex(Default);
}

// Used for the first run and for Try Again; without names there is nothing to compile. repaint
// draws the report sheet before the compiler starts.
void SaverBuildPage::RunCompiler() {
  if (!BuildNames_) return;
  BuildButton->setEnabled(false);
  SetBusyCursor();
  StatusMemo->clear();
  StatusGroup->setTitle(QString::fromLatin1(kBuildingTitle));
  BuildSheets->setCurrentIndex(Building);
  NextButton->setEnabled(false);
  window()->repaint();
  // The compiler writes the installer anew; an old one must not pass for its result.
  QFile::remove(QString::fromStdString(BuildNames_->CompiledFile()));
  Compiler_->Start(QString::fromStdString(BuildNames_->CompilerFile()),
                   QString::fromStdString(BuildNames_->ScriptFile()));
}

// The first report of any kind restores the cursor. Progress reports add only the lines StatusLine
// returns; any other code ends the run.
void SaverBuildPage::WMCopyData(int code, const std::string& text) {
  RestoreCursor();
  if (code == installer::kProgress) {
    if (const std::optional<std::string> line = builder::StatusLine(text))
      StatusMemo->appendPlainText(QString::fromStdString(*line));
    return;
  }
  StatusGroup->setTitle(QString::fromLatin1(code == installer::kSuccess ? kSucceededTitle : kFailedTitle));
  if (code == installer::kSuccess) {
    if (Confirm(this, QStringLiteral("Build Successful, Would you like to test the installation now?")))
      TestInstallation();
  } else if (Confirm(
                 this, QStringLiteral("Build Failed, Please try it again."),
                 {QStringLiteral("&Try Again"), QStringLiteral("&Close"),
                  code == installer::kOutputFailed
                      ? QStringLiteral("Try Again asks for another place to save the installation.")
                      : QStringLiteral("Try Again builds the same files again. The report above says what "
                                       "went wrong.")})) {
    // Any other failure reruns the same script and files; Build stays disabled until that run
    // reports.
    if (code != installer::kOutputFailed) {
      // The same script and files again; Build stays off until that run ends.
      RunCompiler();
      return;
    }
    // The output folder (or name) failed: the same one would fail again.
    CleanUpBuildFiles();
    QString chosen;
    // When the new build starts, Build stays disabled for it; otherwise the code goes on to clean
    // up and re-enable Build.
    if (AskForOutput(chosen) && Build(chosen)) return;
  }
  CleanUpBuildFiles();
  BuildButton->setEnabled(true);
}

// True when closing may go on. askingToStop_ holds PicturesChecked back during the modal question;
// a refusal replays a check that ended meanwhile, and consent stops both the check and the
// compiler, drops the pending build and removes its files.
bool SaverBuildPage::StopBuildToClose() {
  if (!Busy()) return true;
  // A check that ends while the user is asked waits for the answer.
  askingToStop_ = true;
  const bool stop = Confirm(this, QStringLiteral("A build is running. Stop it and quit?"));
  askingToStop_ = false;
  if (!stop) {
    if (checkedWhileAsked_) PicturesChecked();
    return false;
  }
  checkedWhileAsked_ = false;
  Check_->Stop();
  pending_.reset();
  StatusProgress->hide();
  Compiler_->Stop();
  CleanUpBuildFiles();
  RestoreCursor();
  StatusGroup->setTitle(QString::fromLatin1(kStoppedTitle));
  BuildButton->setEnabled(true);
  return true;
}

// The process belongs to the page and deletes itself when it finishes or fails to start. Its
// output and errors are merged into one stream, and input is the null device, so an installer that
// reads input gets end of file; a non-zero exit code 2 adds "The installation ended with code 2."
void SaverBuildPage::TestInstallation() {
  // The installer runs on its own; what it reports goes under the build's lines.
  const QString installer = QString::fromStdString(BuildNames_->CompiledFile());
  auto* process = new QProcess(this);
  process->setProcessChannelMode(QProcess::MergedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  QPlainTextEdit* memo = StatusMemo;
  connect(process, &QProcess::readyReadStandardOutput, memo,
          [memo, process] { AppendLines(memo, process, false); });
  connect(process, &QProcess::finished, memo, [memo, process](int exitCode, QProcess::ExitStatus status) {
    AppendLines(memo, process, true);
    if (status != QProcess::NormalExit || exitCode != 0)
      memo->appendPlainText(QStringLiteral("The installation ended with code %1.").arg(exitCode));
    process->deleteLater();
  });
  connect(process, &QProcess::errorOccurred, memo, [memo, process, installer](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    memo->appendPlainText(QStringLiteral("Cannot start %1: %2").arg(installer, process->errorString()));
    process->deleteLater();
  });
  process->start(installer, {});
}

void SaverBuildPage::CleanUpBuildFiles() {
  if (BuildNames_) builder::CleanUpBuildFiles(*BuildNames_);
}

// Override cursors stack in Qt, so the flag pairs each push with one restore and makes repeated
// calls harmless.
void SaverBuildPage::SetBusyCursor() {
  if (busyCursor_) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  busyCursor_ = true;
}

void SaverBuildPage::RestoreCursor() {
  if (!busyCursor_) return;
  busyCursor_ = false;
  QApplication::restoreOverrideCursor();
}

// Going through the button means a disabled Build ignores Next and Return.
void SaverBuildPage::ClickBuild() {
  if (BuildButton->isEnabled()) BuildButton->click();
}

// Next goes from Default to Author to the readme sheet; on the readme or report sheet it acts as
// Build.
void SaverBuildPage::NextClick() {
  const int page = BuildSheets->currentIndex();
  if (page == Default || page == Author) {
    BuildSheets->setCurrentIndex(page + 1);
  } else {
    ClickBuild();
  }
}

void SaverBuildPage::BackClick() {
  const int page = BuildSheets->currentIndex();
  // Back from the report sheet goes to Default; elsewhere it goes one sheet back, never below
  // index 0.
  BuildSheets->setCurrentIndex(page == Building ? Default : std::max(page - 1, 0));
}

// Leaving the report sheet re-enables Next; on that sheet Next keeps the state Build or
// RunCompiler gave it.
void SaverBuildPage::BuildSheetChanged() {
  const int page = BuildSheets->currentIndex();
  BackButton->setEnabled(page != Default);
  if (page != Building) NextButton->setEnabled(true);
}

void SaverBuildPage::NameEditKeyDown() {
  ClickBuild();
}

}  // namespace dorix
