#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace dorix {

class TWizardRow;
namespace widgets {
class TCheckListBox;
class TFlatPanel;
class TSpeedButton;
}  // namespace widgets

// Step 1: the pictures of the show, in order, with check marks; the thumbnail of the
// selected one, or the live preview of the show in its place.
class TImagesPage : public QWidget {
  Q_OBJECT

 public:
  explicit TImagesPage(QWidget* parent);

  widgets::TCheckListBox* ImageList;
  widgets::TSpeedButton* FlatSpeedButton1;  // move up
  widgets::TSpeedButton* FlatSpeedButton2;  // move down
  widgets::TFlatPanel* fsPanel;
  QLabel* Image1;
  widgets::TSpeedButton* FlatSpeedButton4;  // "Preview" beside the thumbnail
  QLabel* CountLabel;
  QPushButton* FlatButton1;  // "Add"
  QPushButton* FlatButton2;  // "Remove"
  QPushButton* FlatButton3;  // "Clear"
  TWizardRow* Row;
};

}  // namespace dorix
