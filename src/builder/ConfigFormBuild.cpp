// The build: the new saver's files and script written into the work folder (CompileDir,
// or the user's own for an installed builder), the installer compiler of CompileDir
// started on them, its reports shown on the Build page, and the questions that end a run.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>

#include "builder/BuildPage.h"
#include "builder/CompilerRun.h"
#include "builder/ConfigForm.h"
#include "builder/ProjectFile.h"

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

void TDorixConfigForm::BuildBClick() {
  SaveDialog1->selectFile(QString());
  SaveDialog1->setNameFilter(QStringLiteral("*.exe"));
  SaveDialog1->setWindowTitle(QStringLiteral("Save screen saver installation as..."));
  if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) return;
  Build(SaveDialog1->selectedFiles().first());
}

void TDorixConfigForm::Build(const QString& chosen) {
  const SaverLocation& where = context_.Location;
  // The system folder of this program's platform modules is its own folder.
  BuildNames_ = builder::MakeBuildNames(chosen.toStdString(), BuildPage->NameEdit->text().toStdString(),
                                        where.InstallDir, where.ExeDir, where.ExeDir, random_);
  // The built saver gets what the window and its previews show: the lists and the
  // options reach the working settings file before its sections are copied.
  if (!Reporting([this] {
        CollectOptions();
        builder::SaveProject(Model_);
      }))
    return;
  builder::BuildProject project;
  project.working = context_.Ini.get();
  project.author = BuildPage->AuthorEdit->text().toStdString();
  project.website = BuildPage->WebsiteEdit->text().toStdString();
  project.pictures = CheckedPaths(Model_.Images());
  project.music = CheckedPaths(Model_.Music());
  project.readme = BuildPage->ReadmeMemo->toPlainText().toStdString();
  ScriptLines_.clear();
  // "Unable to write to" the settings file, "Cannot create file" the readme or the
  // script: no compiler then, and Build stays available.
  if (!Reporting([&] { ScriptLines_ = builder::WriteInstallScript(*BuildNames_, project); })) return;
  RunCompiler();
}

void TDorixConfigForm::RunCompiler() {
  if (!BuildNames_) return;
  BuildPage->BuildB->setEnabled(false);
  if (!busyCursor_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busyCursor_ = true;
  }
  BuildPage->StatusMemo->clear();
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
  if (code == builder::kSuccessReport) {
    if (Confirm(this, QStringLiteral("Build Successful, Would you like to test the installation now?")))
      TestInstallation();
  } else if (Confirm(this, QStringLiteral("Build Failed, Please try it again."))) {
    // The same script and files again; Build stays off until that run ends.
    RunCompiler();
    return;
  }
  CleanUpBuildFiles();
  BuildPage->BuildB->setEnabled(true);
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
