#include "builder/window/CompilerRun.h"

#include <QDir>
#include <QMetaObject>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "builder/project/InstallScript.h"
#include "installer/CompilerProtocol.h"

namespace dorix {

namespace {

// A run's TMPDIR: what a killed compiler left there goes with the folder.
struct RunFolder {
  QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/dorixsaver-build-XXXXXX")};
  ~RunFolder() {
    if (dir.isValid()) installer::ClearCompileLeftovers(dir.path().toStdString());
  }
};

constexpr int kStopWaitMs = 5000;

}  // namespace

CompilerRun::CompilerRun(QObject* parent) : QObject(parent) {}

CompilerRun::~CompilerRun() {
  // Its reports would have nowhere to go, and no one would take its installer.
  Stop();
}

void CompilerRun::Stop() {
  QProcess* process = process_;
  if (!process) return;
  process_ = nullptr;
  process->disconnect(this);
  if (process->state() != QProcess::NotRunning) {
    process->terminate();
    if (!process->waitForFinished(kStopWaitMs)) {
      process->kill();
      process->waitForFinished(kStopWaitMs);
    }
  }
  delete process;  // and with it the run's folder
}

void CompilerRun::Start(const QString& program, const QString& argument) {
  Finish();
  auto* process = new QProcess(this);
  process_ = process;
  process->setProgram(program);
  process->setArguments({argument});
  process->setStandardInputFile(QProcess::nullDevice());
  // The folder lives as long as the process object, which outlives the compiler.
  auto folder = std::make_shared<RunFolder>();
  connect(process, &QObject::destroyed, [folder] {});
  if (folder->dir.isValid()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), folder->dir.path());
    process->setProcessEnvironment(env);
  }
  connect(process, &QProcess::readyReadStandardOutput, this,
          [this, process] { ReadReports(process, false); });
  connect(process, &QProcess::errorOccurred, this, [this, process, program](QProcess::ProcessError error) {
    if (process != process_ || error != QProcess::FailedToStart) return;
    Fail(QStringLiteral("Cannot start %1: %2").arg(program, process->errorString()));
  });
  connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
    ReadReports(process, true);
    if (process != process_) return;
    // What it said on its error output explains the failure better than a bare code.
    for (const QString& line : QString::fromUtf8(process->readAllStandardError()).split(u'\n'))
      if (!line.trimmed().isEmpty()) Deliver(installer::kProgress, line);
    Fail(status == QProcess::CrashExit
             ? QStringLiteral("%1 crashed before its final report").arg(process->program())
             : QStringLiteral("%1 ended with code %2 before its final report")
                   .arg(process->program())
                   .arg(exitCode));
  });
  process->start();
}

void CompilerRun::ReadReports(QProcess* process, bool atEnd) {
  while (process == process_ && (process->canReadLine() || (atEnd && process->bytesAvailable() > 0))) {
    const std::string line = process->readLine().toStdString();
    const std::optional<installer::Report> report = installer::ParseReport(line);
    if (!report) continue;  // not a report: nothing the builder shows
    if (report->code != installer::kProgress) Finish();
    Deliver(report->code, QString::fromStdString(report->text));
  }
}

void CompilerRun::Deliver(int code, const QString& text) {
  QMetaObject::invokeMethod(
      this, [this, code, text] { emit Reported(code, text); }, Qt::QueuedConnection);
}

void CompilerRun::Fail(const QString& why) {
  Finish();
  Deliver(installer::kProgress, why);
  Deliver(kNoFinalReport, QString());
}

void CompilerRun::Finish() {
  QProcess* process = process_;
  if (!process) return;
  process_ = nullptr;
  process->disconnect(this);
  // A compiler that has sent its final report may still be on its way out.
  if (process->state() == QProcess::NotRunning) {
    process->deleteLater();
  } else {
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
  }
}

}  // namespace dorix
