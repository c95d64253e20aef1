#pragma once

// The builder's "Export Video...": a save dialog for the file, the show exported on a
// thread of its own behind a progress dialog whose Cancel stops it, and at the end a
// message saying where the video is, or what went wrong. The window keeps answering
// while the export runs; the export plays a copy of the record taken when it started,
// so edits made meanwhile do not reach it. One export at a time.

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <cstdint>
#include <thread>

#include "export/ExportJob.h"
#include "runtime/Settings.h"

class QFileDialog;
class QProgressDialog;
class QWidget;

namespace dorix {

class ExportVideoDialog : public QObject {
  Q_OBJECT

 public:
  explicit ExportVideoDialog(QWidget* window);
  // Stops a running export (its file is not written) and waits for its thread.
  ~ExportVideoDialog() override;

  // The size, rate, length and seed of the next exports: 1920x1080 at 30 frames a
  // second, every checked picture once, unless changed here.
  ExportJob& Job() { return job_; }

  // Asks for the file and starts exporting setting into it. While an export runs, its
  // progress dialog comes to the front instead.
  void Execute(const SaverSetting& setting);
  // The save dialog's answer taken: file with the chosen type's extension added when it
  // has none the export writes. False when an export is already running.
  bool Start(const SaverSetting& setting, const QString& file);

  bool Running() const { return worker_.joinable(); }
  // What the last finished export reported.
  const ExportResult& LastResult() const { return last_; }
  // The running export's progress dialog; null when none runs.
  QProgressDialog* Progress() const;
  QFileDialog* SaveDialog() const { return saveDialog_; }

 signals:
  // An export has ended (written, failed or cancelled) and its message was read.
  void Finished();

 private:
  QString AskForFile();
  void Advance(int permille);
  void Done(ExportResult result);
  void Report(const ExportResult& result, const QString& file);

  QWidget* window_;
  QFileDialog* saveDialog_;
  QPointer<QProgressDialog> progress_;
  ExportJob job_;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  QString output_;
  ExportResult last_;
};

}  // namespace dorix
