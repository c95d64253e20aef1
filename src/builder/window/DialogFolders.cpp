/*
 * Chooses the folder a file dialog opens in. The order is a folder passed in by the caller, then
 * the folder of the last file of that kind chosen, then the user's standard folder for the kind,
 * then home. A folder only counts if it exists when it is checked. Run applies that start folder,
 * shows the dialog and records where the first chosen file lives. ReplaceConfirmed asks before a
 * file the dialog did not itself return is overwritten.
 */
#include "builder/window/DialogFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include "widgets/FileDialogs.h"

namespace dorix {

namespace {

// Projects, Texts and Installers have no standard folder of their own, so they share Documents.
QStandardPaths::StandardLocation LocationOf(FolderKind kind) {
  switch (kind) {
    case FolderKind::Pictures:
      return QStandardPaths::PicturesLocation;
    case FolderKind::Music:
      return QStandardPaths::MusicLocation;
    case FolderKind::Videos:
      return QStandardPaths::MoviesLocation;
    case FolderKind::Projects:
    case FolderKind::Texts:
    case FolderKind::Installers:
      break;
  }
  return QStandardPaths::DocumentsLocation;
}

// An empty path is turned down before QFileInfo is asked about it.
bool IsFolder(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isDir();
}

}  // namespace

QString UserFolder(FolderKind kind) {
  // Qt reads the desktop's user-dirs.dirs for these; a folder it names may be missing.
  const QString folder = QStandardPaths::writableLocation(LocationOf(kind));
  return IsFolder(folder) ? folder : QDir::homePath();
}

// A remembered folder that has been deleted since no longer counts, and StartFolder then falls
// back to the user folder.
bool DialogFolders::Remembers(FolderKind kind) const {
  const auto it = last_.find(kind);
  return it != last_.end() && IsFolder(it->second);
}

// For example, if remembered names a missing folder and last_ holds an existing one for the kind,
// the dialog opens in the one from last_.
QString DialogFolders::StartFolder(FolderKind kind, const QString& remembered) const {
  if (IsFolder(remembered)) return remembered;
  if (Remembers(kind)) return last_.at(kind);
  return UserFolder(kind);
}

QStringList DialogFolders::Run(QFileDialog& dialog, FolderKind kind, const QString& remembered,
                               const QString& name) {
  dialog.setDirectory(StartFolder(kind, remembered));
  dialog.selectFile(name);
  widgets::FitFileDialogColumns(dialog);
  // A cancel, or an accept with nothing selected, returns an empty list and leaves last_
  // unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  QStringList chosen = dialog.selectedFiles();
  // With several files chosen, only the first one's folder is kept.
  last_[kind] = QFileInfo(chosen.first()).absolutePath();
  return chosen;
}

bool ReplaceConfirmed(QWidget* parent, const QString& title, const QString& chosen, const QString& file) {
  // The path that the dialog itself returned has already been confirmed by the dialog. This is an
  // exact string comparison, so a completed name such as one with an extension added is asked
  // about here.
  if (file == chosen || !QFileInfo::exists(file)) return true;
  return QMessageBox::question(parent, title,
                               QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                   .arg(QFileInfo(file).fileName())) == QMessageBox::Yes;
}

}  // namespace dorix
