#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "panel/PanelChoices.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProcess;
class QPushButton;

namespace dorix {

class MonitorPicture;
class PreviewForm;
struct SaverContext;
namespace widgets {
class FlatPanel;
class SpinEdit;
}  // namespace widgets

// The Screen Saver panel (dorixsaver --screen-saver): the desktop's screen-saver settings
// as one small window. The chosen saver previews itself inside the monitor picture: on
// X11 the saver started with /p and the picture's screen window, as any host of /p does;
// without X11 (Wayland) no other program can draw into our window, and the panel draws
// the same compact show itself, from the chosen saver's settings. "Settings..." starts
// the saver without a switch, which opens its own settings dialog, and "Preview" with
// /s. Beside "Password protected" it says when this session cannot lock, and why. Apply
// writes the choice (PanelChoices.h), OK applies and closes, Cancel closes.
class ScreenSaverPanel : public QDialog {
  Q_OBJECT

 public:
  explicit ScreenSaverPanel(QWidget* parent = nullptr);
  ~ScreenSaverPanel() override;

  // The running small preview's process id; 0 when none runs.
  qint64 PreviewProcessId() const;
  // The small preview drawn by the panel itself, without X11; null when none is.
  QWidget* PreviewInPlace() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowValues(const panel::PanelValues& values);
  panel::PanelValues Values() const;
  void Changed();
  void ChoiceChanged();
  void SettingsClick();
  void PreviewClick();
  void OkClick();
  bool Apply();
  void StartPreview();
  void StopPreview();
  // Runs the chosen saver with the arguments while the panel waits, without its small
  // preview; afterwards the preview starts again, with whatever settings it has now.
  void RunSaver(const QStringList& arguments);

  widgets::FlatPanel* TitlePanel;
  MonitorPicture* Monitor;
  QComboBox* SaverCombo;
  QPushButton* SettingsButton;
  QPushButton* PreviewButton;
  widgets::SpinEdit* WaitEdit;
  QCheckBox* PasswordCheck;
  QLabel* LockNoteLabel;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* ApplyButton;

  std::vector<panel::SaverChoice> choices_;
  panel::PanelValues shown_;
  QProcess* preview_ = nullptr;  // the saver inside the monitor picture
  // Without X11: the chosen saver's settings, and its compact show drawn here.
  std::unique_ptr<SaverContext> inPlaceSaver_;
  PreviewForm* inPlace_ = nullptr;
  QProcess* running_ = nullptr;  // the saver's settings dialog or its show
};

// Opens the panel with the program's look.
QWidget* OpenScreenSaverPanel();

}  // namespace dorix
