#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace dorix {

class TWizardRow;
namespace widgets {
class TCheckListBox;
class TSpeedButton;
}  // namespace widgets

// Step 2: the background music, in playing order, with check marks.
class TMusicPage : public QWidget {
  Q_OBJECT

 public:
  explicit TMusicPage(QWidget* parent);

  widgets::TCheckListBox* MusicList;
  widgets::TSpeedButton* FlatSpeedButton6;  // move up
  widgets::TSpeedButton* FlatSpeedButton5;  // move down
  QPushButton* FlatButton4;                 // "Add"
  QPushButton* FlatButton5;                 // "Remove"
  QPushButton* FlatButton6;                 // "Clear"
  QPushButton* FlatSpeedButton7;            // "Play"
  QPushButton* FlatSpeedButton8;            // "Stop"
  QLabel* MusicHint;                        // the hint, or why nothing can be heard
  TWizardRow* Row;

  // Puts note in place of the hint (empty: the hint again).
  void ShowPlayNote(const QString& note);
};

}  // namespace dorix
