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

class PageHost;
class ScreenSlidePlayer;
class WizardRow;
namespace widgets {
class CheckListBox;
class FlatPanel;
class SpeedButton;
}  // namespace widgets

// Step 1: the pictures of the show, in order, with check marks; the thumbnail of the
// selected one, or the live preview of the show in its place. The page edits the
// project's picture list and shows the model's answers.
class PictureListPage : public QWidget {
  Q_OBJECT

 public:
  PictureListPage(QWidget* parent, PageHost& host);
  ~PictureListPage() override;

  // The handlers.
  void AddPicturesClick();  // "Add": the open dialog, then AddPictureFiles
  void AddPictureFiles(const QStringList& files);
  void RemovePictureClick();    // "Remove"
  void ClearPicturesClick();    // "Clear"
  void MovePictureUpClick();    // "Move Up"
  void MovePictureDownClick();  // "Move Down"
  void ImageListClick(int row);
  void ImageListClickCheck(int row, bool checked);
  void ThumbnailPreviewClick();  // "Preview" beside the thumbnail: the live show in its place
  // Files dropped from the file manager, full paths in drop order.
  void PicturesDropped(const std::vector<std::string>& names);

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

  widgets::CheckListBox* ImageList;
  widgets::SpeedButton* PictureUpArrow;
  widgets::SpeedButton* PictureDownArrow;
  widgets::FlatPanel* ThumbnailPanel;
  QLabel* ThumbnailLabel;
  widgets::SpeedButton* ThumbnailPreviewButton;  // "Preview" beside the thumbnail
  QLabel* CountLabel;
  QPushButton* AddPicturesButton;    // "Add"
  QPushButton* RemovePictureButton;  // "Remove"
  QPushButton* ClearPicturesButton;  // "Clear"
  WizardRow* Row;

 private:
  void ConnectControls();
  // The row's mark (an icon, and a word in its hint and its accessible text) as the
  // picture's last thumbnail left it.
  void MarkRow(int row);
  void MarkPicture(const std::string& path, bool unshown);
  QPixmap CannotBeShownPicture() const;

  PageHost& host_;
  builder::ProjectModel& model_;
  DropArea PictureDrop;  // on ImageList
  // The live preview; it goes before the panel that holds its surface.
  std::unique_ptr<ScreenSlidePlayer> ThumbPreview_;
  // Pictures whose thumbnail failed, marked in the list; the user has been told of each.
  std::set<std::string> unreadablePictures_;
};

}  // namespace dorix
