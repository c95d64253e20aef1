#pragma once

// Where the builder's file dialogs open. Each kind of file keeps a folder of its own: the
// folder of the last file of that kind chosen, or at first the user's own folder for it
// (the desktop's user folders: Pictures, Music, Videos, Documents), else home.

#include <QString>
#include <map>

class QFileDialog;
class QWidget;

namespace dorix {

enum class FolderKind { Pictures, Music, Videos, Projects, Texts, Installers };

// The user's folder for the kind when it exists, else the home folder.
QString UserFolder(FolderKind kind);

class DialogFolders {
 public:
  // remembered, when it names a folder that exists, wins over the kind's own memory
  // (the pictures' and music's last folders live in the project).
  QString StartFolder(FolderKind kind, const QString& remembered = {}) const;
  // Whether a folder of the kind was chosen (and is still there).
  bool Remembers(FolderKind kind) const;
  // Sets the dialog's folder for the kind (and its file name box to name), runs it, and
  // remembers the folder of the first chosen file; the chosen files, none when it was
  // cancelled.
  QStringList Run(QFileDialog& dialog, FolderKind kind, const QString& remembered = {},
                  const QString& name = {});

 private:
  std::map<FolderKind, QString> last_;
};

// A save dialog asks itself before it returns an existing file; a name the command then
// completes (an extension added) is another file, asked about here. True when file may
// be written: it is the name the dialog returned, it does not exist, or the user chose
// to replace it.
bool ReplaceConfirmed(QWidget* parent, const QString& title, const QString& chosen, const QString& file);

}  // namespace dorix
