#pragma once

#include <QWidget>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "builder/project/ProjectModel.h"
#include "drop/DropTarget.h"

class QLabel;
class QPixmap;
class QPushButton;

namespace dorix {

class TPageHost;
class ScreenSlidePlayer;
class TWizardRow;
namespace widgets {
class TCheckListBox;
class TFlatPanel;
class TSpeedButton;
}  // namespace widgets

// Step 1: the pictures of the show, in order, with check marks; the thumbnail of the
// selected one, or the live preview of the show in its place. The page edits the
// project's picture list and shows the model's answers.
class TImagesPage : public QWidget {
  Q_OBJECT

 public:
  TImagesPage(QWidget* parent, TPageHost& host);
  ~TImagesPage() override;

  // The handlers. Each button's own name is kept for the handler, except for the arrows,
  // which are crossed (see the constructor).
  void FlatButton1Click();  // "Add": the open dialog, then AddPictureFiles
  void AddPictureFiles(const QStringList& files);
  void FlatButton2Click();       // "Remove"
  void FlatButton3Click();       // "Clear"
  void FlatSpeedButton2Click();  // "Move Up" (on FlatSpeedButton1)
  void FlatSpeedButton1Click();  // "Move Down" (on FlatSpeedButton2)
  void ImageListClick(int row);
  void ImageListClickCheck(int row, bool checked);
  void PreviewB2Click();  // "Preview" beside the thumbnail: the live show in its place
  // Files dropped from the file manager, full paths in drop order.
  void VyrOLEDrop1DropFiles(const std::vector<std::string>& names);

  // The model's list shown afresh, with the count; the thumbnail as an operation left it.
  void ShowImages();
  void ShowThumbnail(builder::Thumbnail what);
  void UpdateCountLabel();
  // The thumbnail's panel in the show's background colour ("#rrggbb").
  void ShowBackground(const QString& colour);

  ScreenSlidePlayer* ThumbPreview() const { return ThumbPreview_.get(); }

  // What the thumbnail and a marked row say of a picture that cannot be shown.
  static constexpr const char* kCannotBeShown = "Cannot be shown";
  // Whether the list marks path as a picture that cannot be shown.
  bool Unshown(const std::string& path) const { return unreadablePictures_.count(path) > 0; }

  widgets::TCheckListBox* ImageList;
  widgets::TSpeedButton* FlatSpeedButton1;  // the upper arrow
  widgets::TSpeedButton* FlatSpeedButton2;  // the lower arrow
  widgets::TFlatPanel* fsPanel;
  QLabel* Image1;
  widgets::TSpeedButton* FlatSpeedButton4;  // "Preview" beside the thumbnail
  QLabel* CountLabel;
  QPushButton* FlatButton1;  // "Add"
  QPushButton* FlatButton2;  // "Remove"
  QPushButton* FlatButton3;  // "Clear"
  TWizardRow* Row;

 private:
  void ConnectControls();
  // The row's mark (an icon, and a word in its hint and its accessible text) as the
  // picture's last thumbnail left it.
  void MarkRow(int row);
  void MarkPicture(const std::string& path, bool unshown);
  QPixmap CannotBeShownPicture() const;

  TPageHost& host_;
  builder::ProjectModel& model_;
  TVyrOLEDrop VyrOLEDrop1;  // on ImageList
  // The live preview; it goes before the panel that holds its surface.
  std::unique_ptr<ScreenSlidePlayer> ThumbPreview_;
  // Pictures whose thumbnail failed, marked in the list; the user has been told of each.
  std::set<std::string> unreadablePictures_;
};

}  // namespace dorix
