#pragma once

// What the picture page and the music page share: their open dialog, the list box
// showing the model's list, and the dialog's answer as paths.

#include <QStringList>
#include <string>
#include <vector>

#include "builder/project/MediaList.h"
#include "media/MediaKinds.h"

class QWidget;

namespace dorix {

class DialogFolders;
namespace widgets {
class CheckListBox;
}

// "Open" for several files of the class, in the project's last folder of the kind (one
// that is gone is simply not used); pictures get a preview beside the file list.
QStringList AskForMediaFiles(QWidget* parent, MediaClass mediaClass, DialogFolders& folders,
                             const std::string& folder);
// The list box shows the list as the model holds it: entries, marks and selection.
void ShowMediaList(widgets::CheckListBox* box, const builder::MediaList& list);
std::vector<std::string> PathsOf(const QStringList& files);

}  // namespace dorix
