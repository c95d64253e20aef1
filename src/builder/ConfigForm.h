#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Random.h"
#include "builder/DialogFolders.h"
#include "builder/DropTarget.h"
#include "builder/InstallScript.h"
#include "builder/ProjectModel.h"
#include "runtime/Settings.h"

class QFileDialog;
class QStackedWidget;
class QTreeWidgetItem;

namespace dorix {

class TAboutForm;
class TBuildPage;
class TCompilerRun;
class TEffectsPage;
class TExportVideoDialog;
class TFullscreenForm;
class TImagesPage;
class TMusicPage;
class TOptionsPage;
class TRunDorixscreen;
class TWizardRow;
namespace widgets {
class TOutlookBar;
}

// The builder's main window: the outlook bar and the five steps of the wizard, the
// menu, and the commands that belong to no single page. It edits the saver settings
// of the context it is given; closing saves them, "Undo and Exit" does not.
class TDorixConfigForm : public QMainWindow {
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
  void OutlookBarChange(int item);
  void SpeedButton1Click();
  void SpeedButton5Click();
  int CurrentStep() const;

  // The project in the window and the settings record.
  void LoadFromSettings();
  void StoreToSettings(builder::WriteLists mode);
  void UpdateCountLabel();

  // Images page.
  void FlatButton1Click();
  void AddPictureFiles(const QStringList& files);
  void FlatButton2Click();
  void FlatButton3Click();
  void FlatSpeedButton2Click();
  void FlatSpeedButton1Click();
  void ImageListClick(int row);
  void ImageListClickCheck(int row, bool checked);
  void PreviewB2Click();

  // Music page.
  void FlatButton4Click();
  void AddMusicFiles(const QStringList& files);
  void FlatButton5Click();
  void FlatButton6Click();
  void FlatSpeedButton6Click();
  void FlatSpeedButton5Click();
  void MusicListClickCheck(int row, bool checked);
  void FlatSpeedButton7Click();
  void FlatSpeedButton8Click();

  // Effects page.
  void PrepareEffectsPage();
  void StyleListChecked(QTreeWidgetItem* item);
  void StyleListClick(QTreeWidgetItem* item);
  void FlatButton8Click();
  void FlatButton7Click();
  void FlatSpeedButton11Click();
  void FlatSpeedButton12Click();
  void SpeedScrollBarScroll(int position);

  // Build page: the readme from a text file, replacing the memo's text.
  void Button6Click();
  void ImportReadme(const QString& path);
  // Options page: the sample's font through the font dialog.
  void FlatButton11Click();

  // Files dropped from the file manager on the two lists, full paths in drop order.
  void VyrOLEDrop1DropFiles(const std::vector<std::string>& names);
  void VyrOLEDrop2DropFiles(const std::vector<std::string>& names);

  // The build: the output dialog, then Build with its answer; the compiler's reports,
  // one line each, come to WMCopyData. Build is false when it refused the name or the
  // output, was cancelled or could not write its files: no compiler runs then.
  void BuildBClick();
  bool Build(const QString& chosen);
  void RunCompiler();
  void WMCopyData(int code, const std::string& text);
  void CleanUpBuildFiles();
  // The names of the last build (CompileDir, NewSaverName, OutputFile...), once one started.
  const std::optional<builder::BuildNames>& BuildNames() const { return BuildNames_; }
  const std::vector<std::string>& ScriptLines() const { return ScriptLines_; }

  // Project files: the dialogs' answers taken.
  void SaveProjectAs(const QString& chosen);
  void LoadProject(const QString& path);

  builder::ProjectModel& Model() { return Model_; }
  TFullscreenForm* FullscreenForm() const { return FullscreenForm_; }
  TRunDorixscreen* ThumbPreview() const { return ThumbPreview_.get(); }
  TRunDorixscreen* EffectPreview() const { return EffectPreview_.get(); }
  // The video export, made on first use (ConfigFormExport.cpp).
  TExportVideoDialog* VideoExport();

  widgets::TOutlookBar* OutlookBar;
  QStackedWidget* Pages1;
  TImagesPage* ImagesPage;
  TMusicPage* MusicPage;
  TEffectsPage* EffectsPage;
  TOptionsPage* OptionsPage;
  TBuildPage* BuildPage;
  QFileDialog* OpenDialog1;
  QFileDialog* SaveDialog1;
  TVyrOLEDrop VyrOLEDrop1;  // on ImageList
  TVyrOLEDrop VyrOLEDrop2;  // on MusicList

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Whether closing the window saves the project.
  enum class CloseAction { Save, Discard };
  // What the desktop is asked to open, in the order of the messages when it cannot.
  enum class DesktopTarget { WebAddress, File, MailAddress };

  void BuildMenu();
  void ConnectRow(TWizardRow* row);
  void ConnectLists();
  void ConnectEffects();
  void ConnectDrops();
  void ConnectBuild();
  void ReportRefused();
  void RestoreCursor();
  void TestInstallation();
  bool AskForOutput(QString& chosen);
  // False, having said why, when a saver cannot carry the name.
  bool SaverNameAccepted(const std::string& name);
  // Closing while the compiler runs: true when there is none, or the user chose to
  // stop it (and it is stopped, its files cleared).
  bool StopBuildToClose();
  void FormCreate();
  void FormShow();
  bool FormClose();
  void ShowError(const QString& message);
  // Through the desktop's "open"; tells the user when no program could be started.
  void OpenOnDesktop(DesktopTarget kind, const std::string& target);
  // Runs a command that may throw, showing its message as the standard error box does.
  // False when it threw.
  bool Reporting(const std::function<void()>& command);

  // The model shown in the controls, and the controls read back into it.
  void ShowImages();
  void ShowMusic();
  void ShowThumbnail(builder::Thumbnail what);
  void ShowOptions();
  void CollectOptions();
  void ShowPanels();
  void BuildTree();
  void ShowTree();
  enum class MediaKind { Pictures, Music };
  QStringList AskForFiles(MediaKind kind, const std::string& folder);

  SaverContext& context_;
  builder::ProjectModel Model_;
  CloseAction closeAction_ = CloseAction::Save;
  bool shown_ = false;
  TFullscreenForm* FullscreenForm_ = nullptr;
  TAboutForm* AboutForm_ = nullptr;
  // The live previews; they go before the panels that hold their surfaces.
  std::unique_ptr<TRunDorixscreen> ThumbPreview_;
  std::unique_ptr<TRunDorixscreen> EffectPreview_;
  // The build.
  std::optional<builder::BuildNames> BuildNames_;
  std::vector<std::string> ScriptLines_;
  TCompilerRun* Compiler_ = nullptr;
  bool busyCursor_ = false;
  Random random_;
  TExportVideoDialog* VideoExport_ = nullptr;
  // Where each kind of file dialog opens.
  TDialogFolders folders_;
  // Pictures whose thumbnail failed and that the user has been told about.
  std::set<std::string> unreadablePictures_;
};

// The builder as the program's window: the look applied, created and shown; it deletes
// itself when it closes, which ends the program.
QWidget* OpenDorixConfigForm();

}  // namespace dorix
