#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "base/Random.h"
#include "builder/project/InstallScript.h"
#include "builder/project/ProjectModel.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace dorix {

class CompilerRun;
class PageHost;
class PictureCheck;
namespace widgets {
class SpeedButton;
}

// Step 5: the saver's name, its author, its readme, and the build's report, as a small
// notebook of its own that "<< Back" and "Next >>" walk through. The page runs the
// build: the new saver's files and script written into CompileDir, the installer
// compiler started beside them, its reports shown, and the questions that end a run.
class SaverBuildPage : public QWidget {
  Q_OBJECT

 public:
  enum Sheet { Default = 0, Author = 1, Readme = 2, Building = 3 };
  // The status group's title while a run goes on, and after its end.
  static constexpr const char* kCheckingTitle = "Checking the pictures...";
  static constexpr const char* kBuildingTitle = "Building...";
  static constexpr const char* kSucceededTitle = "Build Successful";
  static constexpr const char* kFailedTitle = "Build Failed";
  static constexpr const char* kStoppedTitle = "Build Stopped";

  SaverBuildPage(QWidget* parent, PageHost& host);
  ~SaverBuildPage() override;

  // The saver's name as the project has it.
  void ShowName();
  // The step comes into view: the fields, the name selected in its field, unless a
  // build is under way (its report is then what the page shows); the report of one
  // that ended is left behind.
  void ShowFields();
  // From a check of the pictures to the compiler's final report.
  bool Busy() const;

  void NextClick();
  void BackClick();
  void BuildSheetChanged();
  // Enter in the name, author and website fields: the same as "Build", while it can be.
  void NameEditKeyDown();

  // "Load From File...": the readme from a text file, replacing the memo's text.
  void LoadReadmeClick();
  void ImportReadme(const QString& path);

  // "Build": the output dialog, then Build with its answer. Build checks the name and
  // the output, saves the project and starts checking the pictures in the background
  // (false, having said why, when it refused or could not save: nothing runs then);
  // once they are checked (and the user agreed to leave out those that cannot be
  // shown) the files are written and the compiler runs. Its reports, one line each,
  // come to WMCopyData.
  void BuildClick();
  bool Build(const QString& chosen);
  void RunCompiler();
  void WMCopyData(int code, const std::string& text);
  void CleanUpBuildFiles();
  // Closing while the compiler runs: true when there is none, or the user chose to
  // stop it (and it is stopped, its files cleared).
  bool StopBuildToClose();
  // The names of the last build (CompileDir, NewSaverName, OutputFile...), once one started.
  const std::optional<builder::BuildNames>& BuildNames() const { return BuildNames_; }
  const std::vector<std::string>& ScriptLines() const { return ScriptLines_; }

  QStackedWidget* BuildSheets;
  QLineEdit* NameEdit;
  QLineEdit* AuthorEdit;
  QLineEdit* WebsiteEdit;
  QPlainTextEdit* ReadmeMemo;
  QPushButton* LoadReadmeButton;  // "Load From File..."
  QGroupBox* StatusGroup;
  QProgressBar* StatusProgress;  // the pictures checked, while they are
  QPlainTextEdit* StatusMemo;
  widgets::SpeedButton* FirstStepArrow;  // back to the first step
  QPushButton* BackButton;
  QPushButton* NextButton;
  QPushButton* BuildButton;

 private:
  void SetBusyCursor();
  void RestoreCursor();
  void TestInstallation();
  // The end of the picture check: on to the files and the compiler.
  void PicturesChecked();
  // Whether to build without the pictures that cannot be shown (they are listed).
  bool LeaveOutUnshown(const QStringList& unshown);
  // A build that ends before its compiler ran: Build available again, the fields shown.
  void EndWithoutBuild();
  bool AskForOutput(QString& chosen);
  // False, having said why, when a saver cannot carry the name.
  bool SaverNameAccepted(const std::string& name);

  QWidget* BuildDefaultSheet();
  QWidget* BuildAuthorSheet();
  QWidget* BuildReadmeSheet();
  QWidget* BuildStatusSheet();
  void ClickBuild();

  // A build whose pictures are being checked.
  struct Pending {
    builder::BuildNames names;
    builder::BuildProject project;
  };

  PageHost& host_;
  builder::ProjectModel& model_;
  std::optional<Pending> pending_;
  std::optional<builder::BuildNames> BuildNames_;
  std::vector<std::string> ScriptLines_;
  PictureCheck* Check_ = nullptr;
  CompilerRun* Compiler_ = nullptr;
  bool busyCursor_ = false;
  bool askingToStop_ = false;       // the question of StopBuildToClose is open
  bool checkedWhileAsked_ = false;  // and the pictures' check ended meanwhile
  Random random_;
};

}  // namespace dorix
