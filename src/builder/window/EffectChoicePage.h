#pragma once

#include <QWidget>
#include <memory>

#include "builder/project/ProjectModel.h"

class QPushButton;
class QScrollBar;
class QTreeWidgetItem;

namespace dorix {

class PageHost;
class ScreenSlidePlayer;
class WizardRow;
namespace widgets {
class CheckTree;
class FlatPanel;
class SpeedButton;
}  // namespace widgets

// Step 3: the transition effects by category, with check boxes, and a panel that shows
// the effect clicked. The page edits the project's effect tree and the effect speed.
class EffectChoicePage : public QWidget {
  Q_OBJECT

 public:
  EffectChoicePage(QWidget* parent, PageHost& host);
  ~EffectChoicePage() override;

  // The page comes into view: the tree from the catalogue on first use, the preview made
  // (or played again) on the project's pictures as the window holds them.
  void PrepareEffectsPage();
  // The handlers.
  void StyleListChecked(QTreeWidgetItem* item);
  void StyleListClick(QTreeWidgetItem* item);
  void SelectAllClick();    // "Select All"
  void DisableAllClick();   // "Disable All"
  void ExpandAllClick();    // "+": expand all
  void CollapseAllClick();  // "-": collapse all
  void SpeedScrollBarScroll(int position);

  // The model's tree shown in the boxes.
  void ShowTree();
  // The option controls of this page (the speed bar) from the model, and back.
  void ShowOptions();
  void CollectOptions();

  ScreenSlidePlayer* EffectPreview() const { return EffectPreview_.get(); }

  widgets::CheckTree* StyleList;
  widgets::SpeedButton* ExpandAllButton;    // "+": expand all
  widgets::SpeedButton* CollapseAllButton;  // "-": collapse all
  QPushButton* SelectAllButton;             // "Select All"
  QPushButton* DisableAllButton;            // "Disable All"
  widgets::FlatPanel* EffectPreviewPanel;
  QScrollBar* SpeedScrollBar;
  WizardRow* Row;

 private:
  void BuildTree();
  void ConnectControls();
  // The preview's effect played again on its next picture.
  void PlayEffect();

  PageHost& host_;
  builder::ProjectModel& model_;
  // The live preview; it goes before the panel that holds its surface.
  std::unique_ptr<ScreenSlidePlayer> EffectPreview_;
};

}  // namespace dorix
