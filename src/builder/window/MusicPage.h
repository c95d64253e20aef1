#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "builder/project/ProjectModel.h"
#include "drop/DropTarget.h"

class QLabel;
class QPushButton;

namespace dorix {

class TPageHost;
class TWizardRow;
namespace widgets {
class TCheckListBox;
class TSpeedButton;
}  // namespace widgets

// Step 2: the background music, in playing order, with check marks. The page edits the
// project's music list and plays the selected tune.
class TMusicPage : public QWidget {
  Q_OBJECT

 public:
  TMusicPage(QWidget* parent, TPageHost& host);

  // The handlers, each named after its control.
  void FlatButton4Click();  // "Add": the open dialog, then AddMusicFiles
  void AddMusicFiles(const QStringList& files);
  void FlatButton5Click();       // "Remove"
  void FlatButton6Click();       // "Clear"
  void FlatSpeedButton6Click();  // "Move Up"
  void FlatSpeedButton5Click();  // "Move Down"
  void MusicListClickCheck(int row, bool checked);
  void FlatSpeedButton7Click();  // "Play", and a double click on an entry
  void FlatSpeedButton8Click();  // "Stop"
  // Files dropped from the file manager, full paths in drop order.
  void VyrOLEDrop2DropFiles(const std::vector<std::string>& names);

  // The model's list shown afresh.
  void ShowMusic();
  // Puts note in place of the hint (empty: the hint again).
  void ShowPlayNote(const QString& note);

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

 private:
  void ConnectControls();

  TPageHost& host_;
  builder::ProjectModel& model_;
  TVyrOLEDrop VyrOLEDrop2;  // on MusicList
};

}  // namespace dorix
