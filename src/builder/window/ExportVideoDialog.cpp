/*
 * Runs a video export behind a save dialog and a progress dialog. Execute asks for a file through
 * the reusable save dialog, and Start copies the job and starts a worker thread running
 * ExportVideo. The thread posts progress and its result back to this object as queued calls,
 * handled by Advance and Done on the window's thread. Besides the pointer to this object, the
 * thread shares only the atomic cancel flag with the window. Done joins the thread, so Running
 * turns false only once the result has arrived.
 */
#include "builder/window/ExportVideoDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStringList>
#include <utility>
#include <vector>

#include "builder/window/DialogFolders.h"
#include "export/QtShowMedia.h"
#include "export/VideoEncoder.h"
#include "widgets/FileDialogs.h"
#include "widgets/FormHelpers.h"

namespace dorix {

namespace {

const QString kTitle = QStringLiteral("Export Video");
// The progress bar runs from 0 to this many steps, so each step is a thousandth of the frames.
constexpr int kSteps = 1000;

QString Filter(const VideoFileType& type) {
  // Gives the dialog's name filter as "description (*extension)"; the filterSelected handler and
  // AskForFile find a type by comparing with this exact text.
  return QStringLiteral("%1 (*%2)")
      .arg(QString::fromLatin1(type.description), QString::fromLatin1(type.extension));
}

// The extension without its dot, as the dialog's default suffix takes it.
QString Suffix(const VideoFileType& type) {
  return QString::fromLatin1(type.extension + 1);
}

}  // namespace

ExportVideoDialog::ExportVideoDialog(QWidget* window)
    : QObject(window), window_(window), saveDialog_(new QFileDialog(window)) {
  setObjectName(QStringLiteral("ExportVideo"));
  saveDialog_->setObjectName(QStringLiteral("ExportFileDialog"));
  saveDialog_->setWindowTitle(kTitle);
  saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
  saveDialog_->setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const VideoFileType& type : VideoFileTypes()) filters << Filter(type);
  saveDialog_->setNameFilters(filters);
  saveDialog_->setDefaultSuffix(Suffix(VideoFileTypes().front()));
  // The dialog stays for the next export, in the folder of the last one.
  saveDialog_->setDirectory(UserFolder(FolderKind::Videos));
  // A name typed without an extension gets the chosen type's, before the dialog asks
  // whether to replace an existing file.
  connect(saveDialog_, &QFileDialog::filterSelected, this, [this](const QString& filter) {
    for (const VideoFileType& type : VideoFileTypes())
      if (Filter(type) == filter) saveDialog_->setDefaultSuffix(Suffix(type));
  });
}

ExportVideoDialog::~ExportVideoDialog() {
  // The flag is set before the join so ExportVideo can stop early, instead of the destructor
  // waiting for the whole export.
  cancel_.store(true);
  if (worker_.joinable()) worker_.join();
}

QProgressDialog* ExportVideoDialog::Progress() const {
  return progress_;
}

void ExportVideoDialog::Execute(const SaverSetting& setting) {
  if (Running()) {
    if (progress_) {
      progress_->raise();
      progress_->activateWindow();
    }
    return;
  }
  const QString file = AskForFile();
  if (!file.isEmpty()) Start(setting, file);
}

QString ExportVideoDialog::AskForFile() {
  // Clears the name left from the last export so the dialog does not propose it again.
  saveDialog_->selectFile(QString());
  widgets::FitFileDialogColumns(*saveDialog_);
  if (saveDialog_->exec() != QDialog::Accepted || saveDialog_->selectedFiles().isEmpty()) return {};
  const QString chosen = saveDialog_->selectedFiles().first();
  const std::vector<VideoFileType> types = VideoFileTypes();
  const qsizetype index = saveDialog_->nameFilters().indexOf(saveDialog_->selectedNameFilter());
  // A selected filter not found among the name filters falls back to the first type rather than
  // indexing out of range.
  const VideoFileType& type = types[index >= 0 && index < static_cast<qsizetype>(types.size()) ? index : 0];
  const QString file = QString::fromStdString(VideoFileName(chosen.toStdString(), type));
  // A declined replacement returns an empty name, which Execute takes as no export.
  if (!ReplaceConfirmed(window_, kTitle, chosen, file)) return {};
  return file;
}

bool ExportVideoDialog::Start(const SaverSetting& setting, const QString& file) {
  if (Running()) return false;
  const std::vector<VideoFileType> types = VideoFileTypes();
  // The name goes through VideoFileName once more with the first type; this is the name the
  // progress and final messages show.
  output_ = QString::fromStdString(VideoFileName(file.toStdString(), types.front()));
  ExportJob job = job_;
  job.project.clear();
  job.output = output_.toStdString();
  // Reset before the thread starts, since an earlier Cancel left it set.
  cancel_.store(false);

  auto* progress = new QProgressDialog(QStringLiteral("Exporting the video to %1...").arg(output_),
                                       QStringLiteral("Cancel"), 0, kSteps, window_);
  progress_ = widgets::Named(progress, "ExportProgress");
  progress->setWindowTitle(kTitle);
  // Not modal: the window stays in use while the export runs.
  progress->setWindowModality(Qt::NonModal);
  // With auto close and reset off, reaching the last step neither hides nor resets the dialog;
  // Done hides it once the result arrives.
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  progress->setMinimumDuration(0);
  progress->setValue(0);
  connect(progress, &QProgressDialog::canceled, this, [this] {
    cancel_.store(true);
    if (progress_) progress_->setLabelText(QStringLiteral("Cancelling..."));
  });
  progress->show();

  // The thread gets its own copy of the record and the job; it reaches the window only
  // through queued calls, which are dropped if this object has gone.
  worker_ = std::thread([this, job = std::move(job), setting] {
    int shown = -1;
    const ExportProgressFn report = [this, &shown](const ExportProgress& p) {
      // Frames done scaled to thousandths: 150 of 600 frames gives 150 * 1000 / 600 = 250. With no
      // frame total it stays 0.
      const int permille = p.framesTotal > 0 ? static_cast<int>(p.framesDone * kSteps / p.framesTotal) : 0;
      // Posting only on a change keeps the queued calls to at most one per thousandth, whatever
      // the frame count.
      if (permille == shown) return;
      shown = permille;
      QMetaObject::invokeMethod(
          this, [this, permille] { Advance(permille); }, Qt::QueuedConnection);
    };
    ExportResult result = ExportVideo(job, setting, report, cancel_);
    QMetaObject::invokeMethod(
        this, [this, result = std::move(result)]() mutable { Done(std::move(result)); },
        Qt::QueuedConnection);
  });
  return true;
}

void ExportVideoDialog::Advance(int permille) {
  // After Cancel the bar stops moving, leaving the "Cancelling..." label in view until Done.
  if (progress_ && !progress_->wasCanceled()) progress_->setValue(permille);
}

void ExportVideoDialog::Done(ExportResult result) {
  // The thread has posted its last call; it is ending or has ended.
  worker_.join();
  if (QProgressDialog* progress = progress_) {
    progress->hide();
    progress->deleteLater();
  }
  progress_ = nullptr;
  last_ = std::move(result);
  // Report's message box runs modally, so Finished is emitted only after the user has closed it.
  Report(last_, output_);
  emit Finished();
}

void ExportVideoDialog::Report(const ExportResult& result, const QString& file) {
  // A cancelled export ends silently. Any other status gets a message box, information when
  // written and critical otherwise, with the warnings as detailed text.
  if (result.status == ExportResult::Cancelled) return;
  QStringList warnings;
  for (const std::string& warning : result.warnings) warnings << QString::fromStdString(warning);
  const bool written = result.status == ExportResult::Done;
  QMessageBox box(
      written ? QMessageBox::Information : QMessageBox::Critical, kTitle,
      written ? QStringLiteral("The video is in %1").arg(file)
              : QStringLiteral("Cannot export the video: %1").arg(QString::fromStdString(result.error)),
      QMessageBox::Ok, window_);
  box.setObjectName(QStringLiteral("ExportMessage"));
  if (!warnings.isEmpty()) {
    box.setInformativeText(QStringLiteral("Some pictures or music were left out."));
    box.setDetailedText(warnings.join('\n'));
  }
  box.exec();
}

}  // namespace dorix
