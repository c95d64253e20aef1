// The build: the new saver's files and script written into CompileDir, the installer
// compiler started beside them, its reports shown on the Build page, and the questions
// that end a run.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>

#include "builder/project/ProjectFile.h"
#include "builder/window/BuildPage.h"
#include "builder/window/CompilerRun.h"
#include "builder/window/ConfigForm.h"
#include "media/Picture.h"

namespace dorix {

namespace {

// The confirmation dialog that ends a run: true for Yes.
bool Confirm(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), question,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

std::vector<std::string> CheckedPaths(const builder::MediaList& list) {
  std::vector<std::string> paths;
  for (const builder::MediaEntry& e : list.Entries())
    if (e.Checked) paths.push_back(e.Path);
  return paths;
}

// Decoding into a small box still reads the whole file: what fails here fails in the show.
constexpr FitBox kCheckBox{64, 64};

// The pictures of the list that exist but cannot be shown, taken out of it, each as
// "<path>: <why>". Missing ones stay: the build leaves them out silently.
QStringList TakeUnshownPictures(std::vector<std::string>& pictures) {
  QStringList unshown;
  std::vector<std::string> kept;
  for (const std::string& path : pictures) {
    if (FileExists(path)) {
      try {
        TPicture picture;
        LoadPictureByExtension(picture, path, kCheckBox);
        if (picture.IsEmpty()) throw std::runtime_error("the picture is empty");
      } catch (const std::exception& e) {
        unshown << QStringLiteral("%1: not a picture the show can read (%2)")
                       .arg(QString::fromStdString(path), QString::fromUtf8(e.what()));
        continue;
      }
    }
    kept.push_back(path);
  }
  pictures = std::move(kept);
  return unshown;
}

// A process's output, a line at a time, into the status memo.
void AppendLines(QPlainTextEdit* memo, QProcess* process, bool atEnd) {
  while (process->canReadLine() || (atEnd && process->bytesAvailable() > 0)) {
    QString line = QString::fromUtf8(process->readLine());
    while (line.endsWith(u'\n') || line.endsWith(u'\r')) line.chop(1);
    memo->appendPlainText(line);
  }
}

}  // namespace

void TDorixConfigForm::ConnectBuild() {
  Compiler_ = new TCompilerRun(this);
  connect(Compiler_, &TCompilerRun::Reported, this,
          [this](int code, const QString& text) { WMCopyData(code, text.toStdString()); });
  connect(BuildPage->BuildB, &QPushButton::clicked, this, &TDorixConfigForm::BuildBClick);
}

bool TDorixConfigForm::AskForOutput(QString& chosen) {
  SaveDialog1->selectFile(QString());
  SaveDialog1->setNameFilter(QStringLiteral("*.exe"));
  SaveDialog1->setWindowTitle(QStringLiteral("Save screen saver installation as..."));
  if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) return false;
  chosen = SaveDialog1->selectedFiles().first();
  return true;
}

bool TDorixConfigForm::SaverNameAccepted(const std::string& name) {
  const std::optional<std::string> problem = builder::SaverNameProblem(name);
  if (problem)
    ShowError(QStringLiteral("A saver cannot be named \"%1\": %2.")
                  .arg(QString::fromStdString(name), QString::fromStdString(*problem)));
  return !problem;
}

void TDorixConfigForm::BuildBClick() {
  // A name the field gives is judged before an output is asked for.
  const std::string field = BuildPage->NameEdit->text().toStdString();
  if (!BuildPage->NameEdit->text().trimmed().isEmpty() && !SaverNameAccepted(builder::SaverNameOf(field, {})))
    return;
  QString chosen;
  if (AskForOutput(chosen)) Build(chosen);
}

bool TDorixConfigForm::Build(const QString& chosen) {
  const SaverLocation& where = context_.Location;
  // The system folder of this program's platform modules is its own folder.
  builder::BuildNames names =
      builder::MakeBuildNames(chosen.toStdString(), BuildPage->NameEdit->text().toStdString(),
                              where.InstallDir, where.ExeDir, where.ExeDir, random_);
  if (!SaverNameAccepted(names.newSaverName)) return false;
  builder::BuildProject project;
  project.working = context_.Ini.get();
  project.author = BuildPage->AuthorEdit->text().toStdString();
  project.website = BuildPage->WebsiteEdit->text().toStdString();
  project.pictures = CheckedPaths(Model_.Images());
  project.music = CheckedPaths(Model_.Music());
  project.readme = BuildPage->ReadmeMemo->toPlainText().toStdString();
  // The installer replaces its output, and the run deletes it first.
  if (const auto own =
          installer::OwnFileAt(names.CompiledFile(), builder::FilesTheBuildUses(names, project))) {
    ShowError(QStringLiteral("The installation cannot be saved as %1: that is %2, which the build uses. "
                             "Choose another name or folder.")
                  .arg(QString::fromStdString(names.CompiledFile()), QString::fromStdString(*own)));
    return false;
  }
  // The built saver gets what the window and its previews show: the lists and the
  // options reach the working settings file before its sections are copied.
  if (!Reporting([this] {
        CollectOptions();
        builder::SaveProject(Model_);
      }))
    return false;
  // Told before the build, as the video export tells after its own: the saver is built
  // without the pictures it could not show.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QStringList unshown = TakeUnshownPictures(project.pictures);
  QApplication::restoreOverrideCursor();
  if (!unshown.isEmpty()) {
    QMessageBox box(QMessageBox::Warning, windowTitle(),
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
    if (box.exec() != QMessageBox::Ok) return false;
  }
  BuildNames_ = names;
  ScriptLines_.clear();
  // "Unable to write to" the settings file, "Cannot create file" the readme or the
  // script: no compiler then, and Build stays available.
  if (!Reporting([&] { ScriptLines_ = builder::WriteInstallScript(*BuildNames_, project); })) return false;
  RunCompiler();
  return true;
}

void TDorixConfigForm::RunCompiler() {
  if (!BuildNames_) return;
  BuildPage->BuildB->setEnabled(false);
  if (!busyCursor_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busyCursor_ = true;
  }
  BuildPage->StatusMemo->clear();
  BuildPage->StatusGroup->setTitle(QString::fromLatin1(TBuildPage::kBuildingTitle));
  BuildPage->Notebook1->setCurrentIndex(TBuildPage::Building);
  BuildPage->NextB->setEnabled(false);
  repaint();
  // The compiler writes the installer anew; an old one must not pass for its result.
  QFile::remove(QString::fromStdString(BuildNames_->CompiledFile()));
  Compiler_->Start(QString::fromStdString(BuildNames_->CompilerFile()),
                   QString::fromStdString(BuildNames_->ScriptFile()));
}

void TDorixConfigForm::WMCopyData(int code, const std::string& text) {
  RestoreCursor();
  if (code == builder::kProgressReport) {
    if (const std::optional<std::string> line = builder::StatusLine(text))
      BuildPage->StatusMemo->appendPlainText(QString::fromStdString(*line));
    return;
  }
  BuildPage->StatusGroup->setTitle(QString::fromLatin1(
      code == builder::kSuccessReport ? TBuildPage::kSucceededTitle : TBuildPage::kFailedTitle));
  if (code == builder::kSuccessReport) {
    if (Confirm(this, QStringLiteral("Build Successful, Would you like to test the installation now?")))
      TestInstallation();
  } else if (Confirm(this, QStringLiteral("Build Failed, Please try it again."))) {
    if (code != builder::kOutputFailedReport) {
      // The same script and files again; Build stays off until that run ends.
      RunCompiler();
      return;
    }
    // The output folder (or name) failed: the same one would fail again.
    CleanUpBuildFiles();
    QString chosen;
    if (AskForOutput(chosen) && Build(chosen)) return;
  }
  CleanUpBuildFiles();
  BuildPage->BuildB->setEnabled(true);
}

bool TDorixConfigForm::StopBuildToClose() {
  if (!Compiler_->Running()) return true;
  if (!Confirm(this, QStringLiteral("A build is running. Stop it and quit?"))) return false;
  Compiler_->Stop();
  CleanUpBuildFiles();
  RestoreCursor();
  BuildPage->StatusGroup->setTitle(QString::fromLatin1(TBuildPage::kStoppedTitle));
  BuildPage->BuildB->setEnabled(true);
  return true;
}

void TDorixConfigForm::TestInstallation() {
  // The installer runs on its own; what it reports goes under the build's lines.
  const QString installer = QString::fromStdString(BuildNames_->CompiledFile());
  auto* process = new QProcess(this);
  process->setProcessChannelMode(QProcess::MergedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  QPlainTextEdit* memo = BuildPage->StatusMemo;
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

void TDorixConfigForm::CleanUpBuildFiles() {
  if (BuildNames_) builder::CleanUpBuildFiles(*BuildNames_);
}

void TDorixConfigForm::RestoreCursor() {
  if (!busyCursor_) return;
  busyCursor_ = false;
  QApplication::restoreOverrideCursor();
}

}  // namespace dorix
