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
class QPushButton;
class QStackedWidget;

namespace dorix {

class TCompilerRun;
class TPageHost;
namespace widgets {
class TSpeedButton;
}

// Step 5: the saver's name, its author, its readme, and the build's report, as a small
// notebook of its own that "<< Back" and "Next >>" walk through. The page runs the
// build: the new saver's files and script written into CompileDir, the installer
// compiler started beside them, its reports shown, and the questions that end a run.
class TBuildPage : public QWidget {
  Q_OBJECT

 public:
  enum Sheet { Default = 0, Author = 1, Readme = 2, Building = 3 };
  // The status group's title while a run goes on, and after its end.
  static constexpr const char* kBuildingTitle = "Building...";
  static constexpr const char* kSucceededTitle = "Build Successful";
  static constexpr const char* kFailedTitle = "Build Failed";
  static constexpr const char* kStoppedTitle = "Build Stopped";

  TBuildPage(QWidget* parent, TPageHost& host);
  ~TBuildPage() override;

  void NextBClick();
  void BackBClick();
  void Notebook1PageChanged();
  // Enter in the name, author and website fields: the same as "Build", while it can be.
  void NameEditKeyDown();

  // "Load From File...": the readme from a text file, replacing the memo's text.
  void Button6Click();
  void ImportReadme(const QString& path);

  // "Build": the output dialog, then Build with its answer; the compiler's reports, one
  // line each, come to WMCopyData. Build is false when it refused the name or the
  // output, was cancelled or could not write its files: no compiler runs then.
  void BuildBClick();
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
  void RestoreCursor();
  void TestInstallation();
  bool AskForOutput(QString& chosen);
  // False, having said why, when a saver cannot carry the name.
  bool SaverNameAccepted(const std::string& name);

  QWidget* BuildDefaultSheet();
  QWidget* BuildAuthorSheet();
  QWidget* BuildReadmeSheet();
  QWidget* BuildStatusSheet();
  void ClickBuild();

  TPageHost& host_;
  builder::ProjectModel& model_;
  std::optional<builder::BuildNames> BuildNames_;
  std::vector<std::string> ScriptLines_;
  TCompilerRun* Compiler_ = nullptr;
  bool busyCursor_ = false;
  Random random_;
};

}  // namespace dorix
