#pragma once

#include <QWidget>
#include <memory>

#include "builder/project/ProjectModel.h"

class QPushButton;
class QScrollBar;
class QTreeWidgetItem;

namespace dorix {

class TPageHost;
class ScreenSlidePlayer;
class TWizardRow;
namespace widgets {
class TCheckTree;
class TFlatPanel;
class TSpeedButton;
}  // namespace widgets

// Step 3: the transition effects by category, with check boxes, and a panel that shows
// the effect clicked. The page edits the project's effect tree and the effect speed.
class TEffectsPage : public QWidget {
  Q_OBJECT

 public:
  TEffectsPage(QWidget* parent, TPageHost& host);
  ~TEffectsPage() override;

  // The page comes into view: the tree from the catalogue on first use, the preview made
  // (or played again) on the project's pictures as the window holds them.
  void PrepareEffectsPage();
  // The handlers. The two buttons over the preview are crossed in name (see the
  // constructor).
  void StyleListChecked(QTreeWidgetItem* item);
  void StyleListClick(QTreeWidgetItem* item);
  void FlatButton8Click();        // "Select All" (on FlatButton9)
  void FlatButton7Click();        // "Disable All" (on FlatButton10)
  void FlatSpeedButton11Click();  // "+": expand all
  void FlatSpeedButton12Click();  // "-": collapse all
  void SpeedScrollBarScroll(int position);

  // The model's tree shown in the boxes.
  void ShowTree();
  // The option controls of this page (the speed bar) from the model, and back.
  void ShowOptions();
  void CollectOptions();

  ScreenSlidePlayer* EffectPreview() const { return EffectPreview_.get(); }

  widgets::TCheckTree* StyleList;
  widgets::TSpeedButton* FlatSpeedButton11;  // "+": expand all
  widgets::TSpeedButton* FlatSpeedButton12;  // "-": collapse all
  QPushButton* FlatButton9;                  // "Select All"
  QPushButton* FlatButton10;                 // "Disable All"
  widgets::TFlatPanel* fsPanel2;
  QScrollBar* SpeedScrollBar;
  TWizardRow* Row;

 private:
  void BuildTree();
  void ConnectControls();
  // The preview's effect played again on its next picture.
  void PlayEffect();

  TPageHost& host_;
  builder::ProjectModel& model_;
  // The live preview; it goes before the panel that holds its surface.
  std::unique_ptr<ScreenSlidePlayer> EffectPreview_;
};

}  // namespace dorix
