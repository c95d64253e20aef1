#pragma once

#include <QWidget>
#include <array>

#include "builder/project/ProjectModel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace dorix {

class PageHost;
class WizardRow;
namespace widgets {
class ColorComboBox;
class FlatPanel;
class SpinEdit;
}  // namespace widgets

// Step 4: the show's options on four sheets: pictures and captions, music, effects,
// and what ends the show. The page shows the project's option values in its controls
// and reads them back, and keeps the caption font through the font dialog.
class ShowOptionsPage : public QWidget {
  Q_OBJECT

 public:
  ShowOptionsPage(QWidget* parent, PageHost& host);

  // The option controls of this page from the model, and back; the caption sample too.
  void ShowOptions();
  void CollectOptions();
  // The caption sample in the caption font and colour on the show's background.
  void ShowSample();
  // "Caption Font...": the font dialog, with a row for the caption's colour.
  void CaptionFontClick();

  QTabWidget* OptionSheets;
  // Image Options
  QRadioButton* OriginalRadio;
  QRadioButton* StretchRadio;
  QRadioButton* NormalizeRadio;
  QRadioButton* RandomizeRadio;
  // The caption positions in the order of their stored values 0..5.
  std::array<QRadioButton*, 6> PositionRadios;
  widgets::SpinEdit* XSpin;
  widgets::SpinEdit* YSpin;
  QCheckBox* FilenameCheck;
  QCheckBox* PathCheck;
  QCheckBox* ExtensionCheck;
  QCheckBox* AdditionalTextCheck;
  QLineEdit* ImageCaptionEdit;
  QPushButton* CaptionFontButton;  // "Caption Font..."
  widgets::FlatPanel* FontLabel;
  // Music Options
  QCheckBox* PlayMusicCheck;
  QCheckBox* RandomMusicCheck;
  QCheckBox* LoopMusicCheck;
  // Effect Options
  widgets::ColorComboBox* BackcolorCb;
  widgets::SpinEdit* IntervalEdit;
  QCheckBox* EveryMonitorCheck;
  QCheckBox* ReverseCheck;
  QCheckBox* ClearOldCheck;
  // Saver Exit Options
  QCheckBox* MouseMoveCheck;
  QCheckBox* MousePressCheck;
  QCheckBox* KeyboardCheck;
  QLabel* RangeNote;  // what a number typed out of range was taken as
  WizardRow* Row;

 private:
  builder::ProjectModel& model_;

  QWidget* BuildImageSheet();
  QWidget* BuildMusicSheet();
  QWidget* BuildEffectSheet();
  QWidget* BuildExitSheet();
};

}  // namespace dorix
