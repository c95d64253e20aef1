#pragma once

#include <QDialog>
#include <string_view>
#include <vector>

#include "runtime/Settings.h"
#include "settingsdialog/DistributeOptions.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace dorix {

namespace widgets {
class ColorComboBox;
class FlatPanel;
class LinkLabel;
class SpinEdit;
}  // namespace widgets

// A built saver's settings dialog: the few options its user may change, its readme and
// its author. OK stores the options and writes them to the settings file; a refused
// write shows the message and keeps the dialog open. Cancel stores nothing.
class SaverSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SaverSettingsDialog(SaverContext& context, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* BuildOptionsPage();
  QWidget* BuildReadmePage();
  QWidget* BuildAboutPage();
  // The options table's control of that name, as the widget it was made as.
  template <typename W>
  W* Control(std::string_view name) const;
  void ShowOptions(const DistributeOptions& options);
  DistributeOptions ShownOptions() const;

  void FormShow();
  void OkClick();
  void CancelClick();
  void WebsiteLinkClick(const QString& address);

  SaverContext& context_;

  widgets::FlatPanel* TitlePanel;
  QTabWidget* SettingsTabs;
  std::vector<QWidget*> controls_;  // one a row of DistributeControls(), made from it
  QRadioButton* OriginalRadio;
  QRadioButton* StretchRadio;
  widgets::ColorComboBox* BackcolorCb;
  widgets::SpinEdit* IntervalEdit;
  widgets::SpinEdit* SpeedEdit;
  QRadioButton* NormalizeRadio;
  QRadioButton* RandomizeRadio;
  QCheckBox* PlayMusicCheck;
  QCheckBox* CaptionCheck;
  QPlainTextEdit* ReadmeView;
  QLabel* AuthorLabel;
  widgets::LinkLabel* WebsiteLabel;
  widgets::LinkLabel* WebsiteLink;
  QPushButton* OkButton;
  QPushButton* CancelButton;
};

// The settings dialog as the program's window for the running saver: the look applied,
// created, shown; it deletes itself when closed, which ends the program.
QWidget* OpenSaverSettingsDialog();

}  // namespace dorix
