#pragma once

#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace dorix {

class TWizardRow;
namespace widgets {
class TColorComboBox;
class TFlatPanel;
class TSpinEdit;
}  // namespace widgets

// Step 4: the show's options on four sheets: pictures and captions, music, effects,
// and what ends the show.
class TOptionsPage : public QWidget {
  Q_OBJECT

 public:
  explicit TOptionsPage(QWidget* parent);

  QTabWidget* PageControl2;
  // Image Options
  QRadioButton* OriginalRadio;
  QRadioButton* StretchRadio;
  QRadioButton* NormalizeRadio;
  QRadioButton* RandomizeRadio;
  // The caption positions in the order of their stored values 0..5.
  std::array<QRadioButton*, 6> PositionRadios;
  widgets::TSpinEdit* XSpin;
  widgets::TSpinEdit* YSpin;
  QCheckBox* FilenameCheck;
  QCheckBox* PathCheck;
  QCheckBox* ExtensionCheck;
  QCheckBox* AdditionalTextCheck;
  QLineEdit* ImageCaptionEdit;
  QPushButton* FlatButton11;  // "Caption Font..."
  widgets::TFlatPanel* FontLabel;
  // Music Options
  QCheckBox* PlayMusicCheck;
  QCheckBox* RandomMusicCheck;
  QCheckBox* LoopMusicCheck;
  // Effect Options
  widgets::TColorComboBox* BackcolorCb;
  widgets::TSpinEdit* IntervalEdit;
  QCheckBox* ReverseCheck;
  QCheckBox* ClearOldCheck;
  // Saver Exit Options
  QCheckBox* MouseMoveCheck;
  QCheckBox* MousePressCheck;
  QCheckBox* KeyboardCheck;
  QLabel* RangeNote;  // what a number typed out of range was taken as
  TWizardRow* Row;

 private:
  QWidget* BuildImageSheet();
  QWidget* BuildMusicSheet();
  QWidget* BuildEffectSheet();
  QWidget* BuildExitSheet();
};

}  // namespace dorix
