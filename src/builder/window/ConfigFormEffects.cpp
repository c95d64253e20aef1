// The effect tree and the panel that shows the effect clicked.
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "builder/project/EffectCatalogue.h"
#include "builder/window/ConfigForm.h"
#include "builder/window/EffectsPage.h"
#include "runtime/RunDorixscreen.h"
#include "widgets/CheckTree.h"
#include "widgets/FlatPanel.h"

namespace dorix {

namespace {

using builder::CheckState;
using builder::EffectNode;

// The view's length is passed explicitly, since a string_view need not end in a null character.
QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// This assumes the tree has two levels. A top-level item becomes {its index, -1}, and a leaf
// becomes {its group's index, its index in the group}; for example, the third effect of the second
// category is {1, 2}.
EffectNode NodeOf(QTreeWidgetItem* item) {
  QTreeWidgetItem* parent = item->parent();
  if (!parent) return EffectNode{item->treeWidget()->indexOfTopLevelItem(item), -1};
  return EffectNode{parent->treeWidget()->indexOfTopLevelItem(parent), parent->indexOfChild(item)};
}

// Unchecked, and any value the switch does not list, becomes Qt::Unchecked.
Qt::CheckState ToQt(CheckState state) {
  switch (state) {
    case CheckState::Checked:
      return Qt::Checked;
    case CheckState::Partly:
      return Qt::PartiallyChecked;
    case CheckState::Unchecked:
      break;
  }
  return Qt::Unchecked;
}

}  // namespace

// Leaves are added unchecked and tagged with kMissingEffectNumber until ShowTree fills in their
// real states and numbers. The two connections are made here, after the items exist, so calling
// this a second time would duplicate both the items and the handlers.
void TDorixConfigForm::BuildTree() {
  widgets::TCheckTree* tree = EffectsPage->StyleList;
  const QSignalBlocker block(tree);
  for (const builder::EffectCategory& category : builder::EffectCategories()) {
    QTreeWidgetItem* group = tree->AddGroup(FromView(category.Caption));
    // A category's box follows its effects through the model, not through the control.
    group->setFlags(group->flags() & ~Qt::ItemIsAutoTristate);
    for (std::string_view effect : category.Effects)
      tree->AddLeaf(group, FromView(effect), builder::kMissingEffectNumber, false);
  }
  connect(tree, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* item, int) { StyleListChecked(item); });
  connect(tree, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item, int) { StyleListClick(item); });
}

// Blocking the signals stops each setCheckState from calling StyleListChecked, which would call
// ShowTree again.
void TDorixConfigForm::ShowTree() {
  widgets::TCheckTree* tree = EffectsPage->StyleList;
  const builder::EffectTree& model = Model_.Tree();
  const QSignalBlocker block(tree);
  for (int c = 0; c < tree->topLevelItemCount(); ++c) {
    QTreeWidgetItem* group = tree->topLevelItem(c);
    group->setCheckState(0, ToQt(model.State(EffectNode{c, -1})));
    for (int e = 0; e < group->childCount(); ++e) {
      QTreeWidgetItem* leaf = group->child(e);
      leaf->setCheckState(0, ToQt(model.State(EffectNode{c, e})));
      widgets::TCheckTree::SetTag(leaf, model.Number(EffectNode{c, e}));
    }
  }
}

// The effect tree is shown again on every call. The preview in fsPanel2 is created only once and
// starts with no effect chosen.
void TDorixConfigForm::PrepareEffectsPage() {
  Model_.PrepareEffectTree();
  ShowTree();
  if (!EffectPreview_) {
    EffectPreview_ =
        std::make_unique<TRunDorixscreen>(context_, EffectsPage->fsPanel2, nullptr, nullptr, nullptr,
                                          ShowMode::Demo(builder::kMissingEffectNumber));
    EffectPreview_->ApplySettings();
  }
}

// A partly checked state counts as unchecked when it is passed to the model.
void TDorixConfigForm::StyleListChecked(QTreeWidgetItem* item) {
  if (!item) return;
  Model_.SetEffectChecked(NodeOf(item), item->checkState(0) == Qt::Checked);
  // The control toggled one box; the model says what every box now shows.
  ShowTree();
}

// The running transition is stopped before the demo effect changes, so the next slide plays the
// effect just clicked.
void TDorixConfigForm::StyleListClick(QTreeWidgetItem* item) {
  if (!item || !EffectPreview_) return;
  EffectPreview_->StopSurfaceTransition();
  EffectPreview_->DemoEffect = Model_.PreviewEffectNumber(NodeOf(item));
  EffectPreview_->NextPicture();
  EffectPreview_->BeginSlide();
}

void TDorixConfigForm::FlatButton8Click() {
  Model_.SetAllEffects(true);
  ShowTree();
}

void TDorixConfigForm::FlatButton7Click() {
  Model_.SetAllEffects(false);
  ShowTree();
}

void TDorixConfigForm::FlatSpeedButton11Click() {
  EffectsPage->StyleList->expandAll();
}

void TDorixConfigForm::FlatSpeedButton12Click() {
  EffectsPage->StyleList->collapseAll();
}

// The speed reaches the model even before the preview exists. The preview then picks it up through
// ApplySettings.
void TDorixConfigForm::SpeedScrollBarScroll(int position) {
  Model_.SetSpeedPosition(position);
  if (EffectPreview_) EffectPreview_->ApplySettings();
}

}  // namespace dorix
