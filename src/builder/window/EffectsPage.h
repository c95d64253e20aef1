#pragma once

#include <QWidget>

class QPushButton;
class QScrollBar;

namespace dorix {

class TWizardRow;
namespace widgets {
class TCheckTree;
class TFlatPanel;
class TSpeedButton;
}  // namespace widgets

// Step 3: the transition effects by category, with check boxes, and a panel that shows
// the effect clicked.
class TEffectsPage : public QWidget {
  Q_OBJECT

 public:
  explicit TEffectsPage(QWidget* parent);

  widgets::TCheckTree* StyleList;
  widgets::TSpeedButton* FlatSpeedButton11;  // "+": expand all
  widgets::TSpeedButton* FlatSpeedButton12;  // "-": collapse all
  QPushButton* FlatButton9;                  // "Select All"
  QPushButton* FlatButton10;                 // "Disable All"
  widgets::TFlatPanel* fsPanel2;
  QScrollBar* SpeedScrollBar;
  TWizardRow* Row;
};

}  // namespace dorix
