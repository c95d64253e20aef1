// Files dragged from the file manager onto the picture list and the music list. The
// drop rules are the model's; these handlers show what it made of the names.
#include "builder/ConfigForm.h"
#include "builder/ImagesPage.h"
#include "builder/MusicPage.h"
#include "builder/UserMessages.h"
#include "builder/WidgetDropTarget.h"
#include "widgets/CheckListBox.h"

namespace dorix {

void TDorixConfigForm::ConnectDrops() {
  // The controls own their adapters; the components let go of them first.
  VyrOLEDrop1.SetTargetControl(new TWidgetDropTarget(ImagesPage->ImageList));
  VyrOLEDrop1.OnDropFiles = [this](TMyDragDrop*, const std::vector<std::string>& names) {
    VyrOLEDrop1DropFiles(names);
  };
  VyrOLEDrop1.Loaded();
  VyrOLEDrop2.SetTargetControl(new TWidgetDropTarget(MusicPage->MusicList));
  VyrOLEDrop2.OnDropFiles = [this](TMyDragDrop*, const std::vector<std::string>& names) {
    VyrOLEDrop2DropFiles(names);
  };
  VyrOLEDrop2.Loaded();
}

void TDorixConfigForm::VyrOLEDrop1DropFiles(const std::vector<std::string>& names) {
  const builder::Thumbnail thumbnail = Model_.DropPictures(names);
  ShowImages();
  // A picture that cannot be shown is reported there; the drop stands.
  ShowThumbnail(thumbnail);
  ReportRefused();
  UpdateCountLabel();
}

void TDorixConfigForm::VyrOLEDrop2DropFiles(const std::vector<std::string>& names) {
  Model_.DropMusic(names);
  ShowMusic();
  ReportRefused();
}

void TDorixConfigForm::ReportRefused() {
  const std::vector<std::string>& refused = Model_.Refused();
  if (refused.empty()) return;
  ShowError(QString::fromStdString(builder::RefusedFilesMessage(refused)));
}

}  // namespace dorix
