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
class TColorComboBox;
class TFlatPanel;
class TLinkLabel;
class TSpinEdit;
}  // namespace widgets

// A built saver's settings dialog: the few options its user may change, its readme and
// its author. OK stores the options and writes them to the settings file; a refused
// write shows the message and keeps the dialog open. Cancel stores nothing.
class TDistributeConfigForm : public QDialog {
  Q_OBJECT

 public:
  explicit TDistributeConfigForm(SaverContext& context, QWidget* parent = nullptr);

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
  void _BtnOKClick();
  void Button1Click();
  void _TextWebsiteClick(const QString& address);

  SaverContext& context_;

  widgets::TFlatPanel* TitlePanel;
  QTabWidget* PageControl1;
  std::vector<QWidget*> controls_;  // one a row of DistributeControls(), made from it
  QRadioButton* OriginalRadio;
  QRadioButton* StretchRadio;
  widgets::TColorComboBox* BackcolorCb;
  widgets::TSpinEdit* IntervalEdit;
  widgets::TSpinEdit* SpeedEdit;
  QRadioButton* NormalizeRadio;
  QRadioButton* RandomizeRadio;
  QCheckBox* PlayMusicCheck;
  QCheckBox* CaptionCheck;
  QPlainTextEdit* Memo1;
  QLabel* AuthorLabel;
  widgets::TLinkLabel* WebsiteLabel;
  widgets::TLinkLabel* _TextWebsite;
  QPushButton* _BtnOK;
  QPushButton* Button1;
};

// The settings dialog as the program's window for the running saver: the look applied,
// created, shown; it deletes itself when closed, which ends the program.
QWidget* OpenDistributeConfigForm();

}  // namespace dorix
