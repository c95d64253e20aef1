#pragma once

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace dorix {

namespace widgets {
class TSpeedButton;
}

// Step 5: the saver's name, its author, its readme, and the build's report, as a small
// notebook of its own that "<< Back" and "Next >>" walk through.
class TBuildPage : public QWidget {
  Q_OBJECT

 public:
  enum Sheet { Default = 0, Author = 1, Readme = 2, Building = 3 };
  // The status group's title while a run goes on, and after its end.
  static constexpr const char* kBuildingTitle = "Building...";
  static constexpr const char* kSucceededTitle = "Build Successful";
  static constexpr const char* kFailedTitle = "Build Failed";
  static constexpr const char* kStoppedTitle = "Build Stopped";

  explicit TBuildPage(QWidget* parent);

  void NextBClick();
  void BackBClick();
  void Notebook1PageChanged();
  // Enter in the name, author and website fields: the same as "Build", while it can be.
  void NameEditKeyDown();

  QStackedWidget* Notebook1;
  QLineEdit* NameEdit;
  QLineEdit* AuthorEdit;
  QLineEdit* WebsiteEdit;
  QPlainTextEdit* ReadmeMemo;
  QPushButton* Button6;  // "Load From File..."
  QGroupBox* StatusGroup;
  QPlainTextEdit* StatusMemo;
  widgets::TSpeedButton* SpeedButton5;  // back to the first step
  QPushButton* BackB;
  QPushButton* NextB;
  QPushButton* BuildB;

 private:
  QWidget* BuildDefaultSheet();
  QWidget* BuildAuthorSheet();
  QWidget* BuildReadmeSheet();
  QWidget* BuildStatusSheet();
  void ClickBuild();
};

}  // namespace dorix
