#pragma once

#include <QMainWindow>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "builder/project/InstallScript.h"
#include "builder/project/ProjectModel.h"
#include "builder/window/DialogFolders.h"
#include "builder/window/PageHost.h"
#include "builder/window/PageIcons.h"
#include "runtime/Settings.h"

class QFileDialog;
class QStackedWidget;

namespace dorix {

class TAboutForm;
class TBuildPage;
class TEffectsPage;
class TExportVideoDialog;
class ShowSession;
class TImagesPage;
class TMusicPage;
class TOptionsPage;
class ScreenSlidePlayer;
class TWizardRow;
namespace widgets {
class TOutlookBar;
}

// The builder's main window: the outlook bar and the five steps of the wizard, the
// menu, and the commands that belong to no single page. It edits the saver settings
// of the context it is given; closing saves them, "Undo and Exit" does not.
//
// Each page owns its controls and their handlers (named after the controls); the window
// holds the pages, builds the menu (ConfigMenu) and connects the rows under the pages:
//   Images (TImagesPage): "Add" FlatButton1Click, "Remove" FlatButton2Click, "Clear"
//     FlatButton3Click, "Move Up" FlatSpeedButton2Click and "Move Down"
//     FlatSpeedButton1Click (the arrows cross: the upper is FlatSpeedButton1), "Preview"
//     beside the thumbnail PreviewB2Click, a drop VyrOLEDrop1DropFiles;
//   Music (TMusicPage): "Add" FlatButton4Click, "Remove" FlatButton5Click, "Clear"
//     FlatButton6Click, "Move Up" FlatSpeedButton6Click, "Move Down"
//     FlatSpeedButton5Click, "Play" FlatSpeedButton7Click, "Stop" FlatSpeedButton8Click,
//     a drop VyrOLEDrop2DropFiles;
//   Effects (TEffectsPage): "Select All" FlatButton8Click (on FlatButton9), "Disable All"
//     FlatButton7Click (on FlatButton10), "+" FlatSpeedButton11Click, "-"
//     FlatSpeedButton12Click, the speed bar SpeedScrollBarScroll;
//   Options (TOptionsPage): "Caption Font..." FlatButton11Click;
//   Build (TBuildPage): "Build" BuildBClick, "Load From File..." Button6Click, "<< Back"
//     BackBClick, "Next >>" NextBClick;
//   every row: the arrow SpeedButton1Click (next step), "Preview" Preview1Click, "OK"
//     Exit1Click, "Cancel" FlatSpeedButton10Click; the Build page's arrow
//     SpeedButton5Click (back to the first step).
class TDorixConfigForm : public QMainWindow, public TPageHost {
  Q_OBJECT

 public:
  explicit TDorixConfigForm(SaverContext& context, QWidget* parent = nullptr);
  ~TDorixConfigForm() override;

  // The menu's commands.
  void Preview1Click();
  void SetAsDefaultScreenSaver1Click();
  void Exit1Click();
  void FlatSpeedButton10Click();
  void LoadProject1Click();
  void Save1Click();
  void SaveProject1Click();
  void BuildandSend1Click();
  void ExportVideo1Click();
  void Help2Click();
  void Register1Click();
  void Email1Click();
  void About1Click();

  // The wizard.
  void GoToStep(int step);
  // Ctrl+Tab, Ctrl+PgDn (by 1) and Ctrl+Shift+Tab, Ctrl+PgUp (by -1): the step that far
  // on, round from the last to the first, its first control focused.
  void StepBy(int by);
  // The menu's step items.
  template <WizardStep Step>
  void ShowStep() {
    GoToStep(static_cast<int>(Step));
  }
  void OutlookBarChange(int item);
  void SpeedButton1Click();
  void SpeedButton5Click();
  int CurrentStep() const;

  // The project in the window and the settings record.
  void LoadFromSettings();
  void StoreToSettings(builder::WriteLists mode) override;

  // Project files: the dialogs' answers taken. SaveProjectAs is false when the file
  // could not be written (said in the error box).
  bool SaveProjectAs(const QString& chosen);
  void LoadProject(const QString& path);

  // The pages' commands that others call by the window's name for them.
  void AddPictureFiles(const QStringList& files);
  void AddMusicFiles(const QStringList& files);
  void PreviewB2Click();
  void ImportReadme(const QString& path);
  bool Build(const QString& chosen);
  void RunCompiler();
  const std::optional<builder::BuildNames>& BuildNames() const;
  const std::vector<std::string>& ScriptLines() const;
  ScreenSlidePlayer* ThumbPreview() const;
  ScreenSlidePlayer* EffectPreview() const;

  builder::ProjectModel& Model() override { return Model_; }
  ShowSession* FullscreenShow() const { return FullscreenShow_; }
  // The video export, made on first use.
  TExportVideoDialog* VideoExport();

  TImagesPage* ImagesPage;
  TMusicPage* MusicPage;
  TEffectsPage* EffectsPage;
  TOptionsPage* OptionsPage;
  TBuildPage* BuildPage;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Whether closing the window saves the project.
  enum class CloseAction { Save, Discard };
  // What the desktop is asked to open, in the order of the messages when it cannot.
  enum class DesktopTarget { WebAddress, File, MailAddress };

  // What the pages ask of the window.
  TDialogFolders& Folders() override { return folders_; }
  QFileDialog& OpenDialog() override { return *OpenDialog1; }
  QFileDialog& SaveDialog() override { return *SaveDialog1; }
  void ShowError(const QString& message) override;
  bool Reporting(const std::function<void()>& command) override;
  void ReportRefused() override;
  void SaveProject() override;

  void BuildMenu();
  void ConnectRow(TWizardRow* row);
  void FormCreate();
  void FormShow();
  bool FormClose();
  // The project as the window shows it noted as kept in where.
  void NoteKept(builder::KeptIn where);
  // "Save Project As..." through its dialog: false when cancelled or not written.
  bool SaveProjectAsChosen();
  // Before another project replaces this one: changes no project file holds may be
  // saved as one first, or discarded. False when the user keeps them (cancels).
  bool ChangesKeptBeforeLoading();
  // The folder of the demo project beside the program, or empty.
  QString DemoFolder() const;
  // Through the desktop's "open"; tells the user when no program could be started.
  void OpenOnDesktop(DesktopTarget kind, const std::string& target);

  // The model shown in every page, the thumbnail as the load left it; and every page's
  // option controls read back into it.
  void ShowProject(builder::Thumbnail thumbnail);
  void ShowOptions();
  void CollectOptions();

  SaverContext& context_;
  builder::ProjectModel Model_;
  CloseAction closeAction_ = CloseAction::Save;
  bool shown_ = false;
  widgets::TOutlookBar* OutlookBar;
  QStackedWidget* Pages1;
  QFileDialog* OpenDialog1;
  QFileDialog* SaveDialog1;
  ShowSession* FullscreenShow_ = nullptr;
  TAboutForm* AboutForm_ = nullptr;
  TExportVideoDialog* VideoExport_ = nullptr;
  // Where each kind of file dialog opens.
  TDialogFolders folders_;
};

// The builder as the program's window: the look applied, created and shown; it deletes
// itself when it closes, which ends the program.
QWidget* OpenDorixConfigForm();

}  // namespace dorix
