/*
 * Builds the effects step page: a check tree of transition effects by category, buttons that
 * expand or collapse the tree and select or disable every effect, a preview panel and a speed bar.
 * The tree's items are laid out once from the catalogue. Every edit goes to the project model, and
 * ShowTree then redraws every box and tag from the model, with the tree's signals blocked so the
 * redraw does not call the handlers again. Clicking an item, or reaching it with the keys, sets
 * the preview player's demo effect and plays it. PrepareEffectsPage must run each time the page
 * appears, since it fills in the tree's states and numbers and creates the player on its first
 * call.
 */
#include "builder/window/EffectChoicePage.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QSignalBlocker>
#include <QTreeWidget>

#include "builder/project/EffectCatalogue.h"
#include "builder/window/OptionControls.h"
#include "builder/window/PageHost.h"
#include "builder/window/WizardRow.h"
#include "runtime/ScreenSlidePlayer.h"
#include "widgets/CheckTree.h"
#include "widgets/FlatPanel.h"
#include "widgets/FormHelpers.h"
#include "widgets/SpeedButton.h"

namespace dorix {

using widgets::Named;

namespace {

using builder::CheckState;
using builder::EffectNode;

QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

EffectNode NodeOf(QTreeWidgetItem* item) {
  QTreeWidgetItem* parent = item->parent();
  if (!parent) return EffectNode{item->treeWidget()->indexOfTopLevelItem(item), -1};
  return EffectNode{parent->treeWidget()->indexOfTopLevelItem(parent), parent->indexOfChild(item)};
}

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

// model_ is bound to the host's model for the page's whole life. BuildTree runs before
// ConnectControls, so filling the tree cannot reach any handler.
EffectChoicePage::EffectChoicePage(QWidget* parent, PageHost& host)
    : QWidget(parent), host_(host), model_(host.Model()) {
  auto* heading = new QLabel(QStringLiteral("Select transition effects:"), this);
  StyleList = Named(new widgets::CheckTree(this), "StyleList");
  StyleList->setAccessibleName(QStringLiteral("Transition effects"));
  StyleList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StyleList->setRootIsDecorated(true);
  StyleList->setAutoScroll(true);
  ExpandAllButton = Named(new widgets::SpeedButton(this), "ExpandAllButton");
  ExpandAllButton->setText(QStringLiteral("+"));
  ExpandAllButton->setToolTip(QStringLiteral("Expand All"));
  ExpandAllButton->setAccessibleName(QStringLiteral("Expand All"));
  CollapseAllButton = Named(new widgets::SpeedButton(this), "CollapseAllButton");
  CollapseAllButton->setText(QStringLiteral("-"));
  CollapseAllButton->setToolTip(QStringLiteral("Collapse All"));
  CollapseAllButton->setAccessibleName(QStringLiteral("Collapse All"));
  SelectAllButton = Named(new QPushButton(QStringLiteral("Select &All"), this), "SelectAllButton");
  DisableAllButton = Named(new QPushButton(QStringLiteral("Disab&le All"), this), "DisableAllButton");
  EffectPreviewPanel = Named(new widgets::FlatPanel({}, this), "EffectPreviewPanel");
  EffectPreviewPanel->setMinimumSize(160, 120);
  EffectPreviewPanel->setAccessibleName(QStringLiteral("Effect preview"));
  SpeedScrollBar = Named(new QScrollBar(Qt::Horizontal, this), "SpeedScrollBar");
  // The bar has five positions, 0 to 4, and that value is passed straight to the model. A page
  // step of 1 makes a click in the trough move it one position.
  SpeedScrollBar->setRange(0, 4);
  SpeedScrollBar->setPageStep(1);
  // A control of its own here, set with the arrow keys once Tab reaches it.
  SpeedScrollBar->setFocusPolicy(Qt::StrongFocus);
  Row = new WizardRow(3, this);

  auto* expand = new QVBoxLayout;
  expand->addWidget(ExpandAllButton);
  expand->addWidget(CollapseAllButton);
  expand->addStretch(1);
  auto* selection = new QHBoxLayout;
  selection->addWidget(SelectAllButton);
  selection->addWidget(DisableAllButton);
  auto* speed = new QHBoxLayout;
  auto* speedLabel = new QLabel(QStringLiteral("Spee&d:"), this);
  speedLabel->setBuddy(SpeedScrollBar);
  SpeedScrollBar->setAccessibleName(QStringLiteral("Speed"));
  speed->addWidget(speedLabel);
  speed->addWidget(SpeedScrollBar, 1);
  auto* side = new QVBoxLayout;
  side->addLayout(selection);
  side->addWidget(EffectPreviewPanel, 1);
  side->addLayout(speed);

  // Column 0 holds the tree, column 1 the expand and collapse buttons, and column 2 the selection
  // buttons, preview and speed bar. Columns 0 and 2 share the extra width, and row 1 takes the
  // extra height.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->addWidget(heading, 0, 0, 1, 3);
  grid->addWidget(StyleList, 1, 0);
  grid->addLayout(expand, 1, 1);
  grid->addLayout(side, 1, 2);
  grid->addWidget(Row, 2, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(1, 1);
  BuildTree();
  ConnectControls();
}

EffectChoicePage::~EffectChoicePage() = default;

// Each leaf starts unchecked and tagged with kMissingEffectNumber. ShowTree later gives it the
// model's state and effect number.
void EffectChoicePage::BuildTree() {
  widgets::CheckTree* tree = StyleList;
  const QSignalBlocker block(tree);
  // The position of each item in the control is its address in the model, so the control's order
  // must match the catalogue's.
  for (const builder::EffectCategory& category : builder::EffectCategories()) {
    QTreeWidgetItem* group = tree->AddGroup(FromView(category.Caption));
    // A category's box follows its effects through the model, not through the control.
    group->setFlags(group->flags() & ~Qt::ItemIsAutoTristate);
    for (std::string_view effect : category.Effects)
      tree->AddLeaf(group, FromView(effect), builder::kMissingEffectNumber, false);
  }
}

void EffectChoicePage::ConnectControls() {
  connect(StyleList, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* item, int) { StyleListChecked(item); });
  connect(StyleList, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item, int) { StyleListClick(item); });
  // Walking the tree with the keys previews each effect reached, as a click does; a
  // click previews on its release (itemClicked), not also on its press.
  connect(StyleList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // While a mouse button is held down the change is skipped, and itemClicked previews on
    // release, so one click plays the effect once.
    if (QGuiApplication::mouseButtons() == Qt::NoButton) StyleListClick(item);
  });
  connect(SelectAllButton, &QPushButton::clicked, this, &EffectChoicePage::SelectAllClick);
  connect(DisableAllButton, &QPushButton::clicked, this, &EffectChoicePage::DisableAllClick);
  connect(ExpandAllButton, &QToolButton::clicked, this, &EffectChoicePage::ExpandAllClick);
  connect(CollapseAllButton, &QToolButton::clicked, this, &EffectChoicePage::CollapseAllClick);
  connect(SpeedScrollBar, &QScrollBar::valueChanged, this, &EffectChoicePage::SpeedScrollBarScroll);
}

// This walks the control, not the model, relying on BuildTree having given it the model's
// categories and effects in the same order. Blocking the signals keeps each setCheckState from
// arriving at StyleListChecked.
void EffectChoicePage::ShowTree() {
  widgets::CheckTree* tree = StyleList;
  const builder::EffectTree& model = model_.Tree();
  const QSignalBlocker block(tree);
  for (int c = 0; c < tree->topLevelItemCount(); ++c) {
    QTreeWidgetItem* group = tree->topLevelItem(c);
    // A group's own index is -1, which asks the model for the category's combined state.
    group->setCheckState(0, ToQt(model.State(EffectNode{c, -1})));
    for (int e = 0; e < group->childCount(); ++e) {
      QTreeWidgetItem* leaf = group->child(e);
      leaf->setCheckState(0, ToQt(model.State(EffectNode{c, e})));
      widgets::CheckTree::SetTag(leaf, model.Number(EffectNode{c, e}));
    }
  }
}

// On the first call the player is created in the preview panel and only its settings are applied.
// On later calls the settings are applied again, since the stored record may hold new pictures,
// and the current effect is played again.
void EffectChoicePage::PrepareEffectsPage() {
  model_.PrepareEffectTree();
  ShowTree();
  // The preview shows the project's own pictures, those added since the last preview or
  // save too.
  host_.StoreToSettings(builder::WriteLists::No);
  if (!EffectPreview_) {
    EffectPreview_ =
        std::make_unique<ScreenSlidePlayer>(model_.Context(), EffectPreviewPanel, nullptr, nullptr, nullptr,
                                            ShowMode::Demo(builder::kMissingEffectNumber));
    EffectPreview_->ApplySettings();
    return;
  }
  EffectPreview_->ApplySettings();
  PlayEffect();
}

// The running transition is stopped first so that the new slide starts clean. EffectPreview_ must
// exist, which both callers check before calling.
void EffectChoicePage::PlayEffect() {
  EffectPreview_->StopSurfaceTransition();
  EffectPreview_->NextPicture();
  EffectPreview_->BeginSlide();
}

// Only Qt::Checked counts as on. Any other state the control reports is passed to the model as
// unchecked.
void EffectChoicePage::StyleListChecked(QTreeWidgetItem* item) {
  if (!item) return;
  model_.SetEffectChecked(NodeOf(item), item->checkState(0) == Qt::Checked);
  // The control toggled one box; the model says what every box now shows.
  ShowTree();
}

// A null item, which currentItemChanged can pass, is ignored. So is any click before the player
// has been created.
void EffectChoicePage::StyleListClick(QTreeWidgetItem* item) {
  if (!item || !EffectPreview_) return;
  // The model maps the node to an effect number; for a group this is whatever PreviewEffectNumber
  // chooses.
  EffectPreview_->DemoEffect = model_.PreviewEffectNumber(NodeOf(item));
  PlayEffect();
}

// The model changes without any signal from the tree, so every box is redrawn afterwards.
void EffectChoicePage::SelectAllClick() {
  model_.SetAllEffects(true);
  ShowTree();
}

void EffectChoicePage::DisableAllClick() {
  model_.SetAllEffects(false);
  ShowTree();
}

void EffectChoicePage::ExpandAllClick() {
  StyleList->expandAll();
}

void EffectChoicePage::CollapseAllClick() {
  StyleList->collapseAll();
}

// The position always reaches the model. The preview re-reads settings only once the player
// exists.
void EffectChoicePage::SpeedScrollBarScroll(int position) {
  model_.SetSpeedPosition(position);
  if (EffectPreview_) EffectPreview_->ApplySettings();
}

// Both directions handle only the controls that belong to the Effects option page.
void EffectChoicePage::ShowOptions() {
  ShowOptionControls(*this, builder::OptionPage::Effects, model_.Options());
}

void EffectChoicePage::CollectOptions() {
  CollectOptionControls(*this, builder::OptionPage::Effects, model_.Options());
}

}  // namespace dorix
