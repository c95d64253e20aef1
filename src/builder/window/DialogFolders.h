#pragma once

// Where the builder's file dialogs open. Each kind of file keeps a folder of its own: the
// folder of the last file of that kind chosen, or at first the user's own folder for it
// (the desktop's user folders: Pictures, Music, Videos, Documents), else home.

#include <QString>
#include <map>

class QFileDialog;

namespace dorix {

enum class FolderKind { Pictures, Music, Videos, Projects, Texts };

// The user's folder for the kind when it exists, else the home folder.
QString UserFolder(FolderKind kind);

class TDialogFolders {
 public:
  // remembered, when it names a folder that exists, wins over the kind's own memory
  // (the pictures' and music's last folders live in the project).
  QString StartFolder(FolderKind kind, const QString& remembered = {}) const;
  // Sets the dialog's folder for the kind, runs it, and remembers the folder of the
  // first chosen file; the chosen files, none when it was cancelled.
  QStringList Run(QFileDialog& dialog, FolderKind kind, const QString& remembered = {});

 private:
  std::map<FolderKind, QString> last_;
};

}  // namespace dorix
