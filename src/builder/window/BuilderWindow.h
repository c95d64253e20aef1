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

class AboutForm;
class SaverBuildPage;
class EffectChoicePage;
class ExportVideoDialog;
class ShowSession;
class PictureListPage;
class MusicListPage;
class ShowOptionsPage;
class ScreenSlidePlayer;
class WizardRow;
namespace widgets {
class OutlookBar;
}

// The builder's main window: the outlook bar and the five steps of the wizard, the
// menu, and the commands that belong to no single page. It edits the saver settings
// of the context it is given; closing saves them, "Undo and Exit" does not.
//
// Each page owns its controls and their handlers; the window holds the pages, builds
// the menu (BuilderMenu) and connects the rows under the pages (WizardRow): the arrow
// to the next step, "Preview", "OK" (SaveAndExitClick) and "Cancel"
// (UndoAndExitClick); the Build page's arrow goes back to the first step.
class BuilderWindow : public QMainWindow, public PageHost {
  Q_OBJECT

 public:
  explicit BuilderWindow(SaverContext& context, QWidget* parent = nullptr);
  ~BuilderWindow() override;

  // The menu's commands.
  void PreviewClick();
  void DefaultSaverClick();
  void SaveAndExitClick();
  void UndoAndExitClick();
  void LoadProjectClick();
  void SaveProjectClick();
  void SaveProjectAsClick();
  void BuildProjectClick();
  void ExportVideoClick();
  void HelpClick();
  void HomePageClick();
  void EmailClick();
  void AboutClick();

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
  void NextStepClick();
  void FirstStepClick();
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
  void ThumbnailPreviewClick();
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
  ExportVideoDialog* VideoExport();

  PictureListPage* ImagesPage;
  MusicListPage* MusicPage;
  EffectChoicePage* EffectsPage;
  ShowOptionsPage* OptionsPage;
  SaverBuildPage* BuildPage;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Whether closing the window saves the project.
  enum class CloseAction { Save, Discard };
  // What the desktop is asked to open, in the order of the messages when it cannot.
  enum class DesktopTarget { WebAddress, File, MailAddress };

  // What the pages ask of the window.
  DialogFolders& Folders() override { return folders_; }
  QFileDialog& OpenDialog() override { return *OpenFileDialog; }
  QFileDialog& SaveDialog() override { return *SaveFileDialog; }
  void ShowError(const QString& message) override;
  bool Reporting(const std::function<void()>& command) override;
  void ReportRefused() override;
  void SaveProject() override;

  void BuildMenu();
  void ConnectRow(WizardRow* row);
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
  widgets::OutlookBar* OutlookBar;
  QStackedWidget* StepPages;
  QFileDialog* OpenFileDialog;
  QFileDialog* SaveFileDialog;
  ShowSession* FullscreenShow_ = nullptr;
  AboutForm* AboutForm_ = nullptr;
  ExportVideoDialog* VideoExport_ = nullptr;
  // Where each kind of file dialog opens.
  DialogFolders folders_;
};

// The builder as the program's window: the look applied, created and shown; it deletes
// itself when it closes, which ends the program.
QWidget* OpenBuilderWindow();

}  // namespace dorix
