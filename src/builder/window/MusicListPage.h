#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "builder/project/ProjectModel.h"
#include "drop/DropTarget.h"

class QLabel;
class QPushButton;

namespace dorix {

class PageHost;
class WizardRow;
namespace widgets {
class CheckListBox;
class SpeedButton;
}  // namespace widgets

// Step 2: the background music, in playing order, with check marks. The page edits the
// project's music list and plays the selected tune.
class MusicListPage : public QWidget {
  Q_OBJECT

 public:
  MusicListPage(QWidget* parent, PageHost& host);

  // The handlers.
  void AddMusicClick();  // "Add": the open dialog, then AddMusicFiles
  void AddMusicFiles(const QStringList& files);
  void RemoveMusicClick();    // "Remove"
  void ClearMusicClick();     // "Clear"
  void MoveMusicUpClick();    // "Move Up"
  void MoveMusicDownClick();  // "Move Down"
  void MusicListClickCheck(int row, bool checked);
  void PlayClick();  // "Play", and a double click on an entry
  void StopClick();  // "Stop"
  // Files dropped from the file manager, full paths in drop order.
  void MusicDropped(const std::vector<std::string>& names);

  // The model's list shown afresh.
  void ShowMusic();
  // Puts note in place of the hint (empty: the hint again).
  void ShowPlayNote(const QString& note);

  widgets::CheckListBox* MusicList;
  widgets::SpeedButton* MusicUpArrow;
  widgets::SpeedButton* MusicDownArrow;
  QPushButton* AddMusicButton;     // "Add"
  QPushButton* RemoveMusicButton;  // "Remove"
  QPushButton* ClearMusicButton;   // "Clear"
  QPushButton* PlayButton;         // "Play"
  QPushButton* StopButton;         // "Stop"
  QLabel* MusicHint;               // the hint, or why nothing can be heard
  WizardRow* Row;

 private:
  void ConnectControls();

  PageHost& host_;
  builder::ProjectModel& model_;
  DropArea MusicDrop;  // on MusicList
};

}  // namespace dorix
