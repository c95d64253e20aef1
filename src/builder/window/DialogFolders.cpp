#include "builder/window/DialogFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace dorix {

namespace {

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
      break;
  }
  return QStandardPaths::DocumentsLocation;
}

bool IsFolder(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isDir();
}

}  // namespace

QString UserFolder(FolderKind kind) {
  // Qt reads the desktop's user-dirs.dirs for these; a folder it names may be missing.
  const QString folder = QStandardPaths::writableLocation(LocationOf(kind));
  return IsFolder(folder) ? folder : QDir::homePath();
}

QString TDialogFolders::StartFolder(FolderKind kind, const QString& remembered) const {
  if (IsFolder(remembered)) return remembered;
  if (const auto it = last_.find(kind); it != last_.end() && IsFolder(it->second)) return it->second;
  return UserFolder(kind);
}

QStringList TDialogFolders::Run(QFileDialog& dialog, FolderKind kind, const QString& remembered) {
  dialog.setDirectory(StartFolder(kind, remembered));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QStringList chosen = dialog.selectedFiles();
  last_[kind] = QFileInfo(chosen.first()).absolutePath();
  return chosen;
}

}  // namespace dorix
