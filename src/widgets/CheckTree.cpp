/*
 * Builds a one-column, two-level check tree. Top-level items are groups with auto-tristate boxes,
 * and their children are leaves that keep an integer tag under a private data role. Qt's
 * auto-tristate carries a group's check down to its leaves and sums the leaves back up into the
 * group. Only leaf changes in column 0 are passed on, as a tag and a state. Queries and bulk
 * setters walk the leaves through ForEachLeaf, which visits direct children of groups only.
 */
#include "widgets/CheckTree.h"

namespace dorix::widgets {

namespace {

constexpr int kTagRole = Qt::UserRole + 1;

}  // namespace

CheckTree::CheckTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setUniformRowHeights(true);
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (column == 0 && item->parent()) emit LeafCheckChanged(Tag(item), item->checkState(0) == Qt::Checked);
  });
}

QTreeWidgetItem* CheckTree::AddGroup(const QString& text) {
  auto* group = new QTreeWidgetItem(this, QStringList{text});
  // -1 marks a group, the same value Tag returns for a null item.
  group->setData(0, kTagRole, -1);
  group->setFlags(group->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
  group->setCheckState(0, Qt::Unchecked);
  return group;
}

QTreeWidgetItem* CheckTree::AddLeaf(QTreeWidgetItem* group, const QString& text, int tag, bool checked) {
  auto* leaf = new QTreeWidgetItem(group, QStringList{text});
  leaf->setData(0, kTagRole, tag);
  // Leaves drop auto-tristate, so only groups work out a partial state.
  leaf->setFlags((leaf->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
  leaf->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  return leaf;
}

int CheckTree::Tag(const QTreeWidgetItem* item) {
  return item ? item->data(0, kTagRole).toInt() : -1;
}

void CheckTree::SetTag(QTreeWidgetItem* leaf, int tag) {
  leaf->setData(0, kTagRole, tag);
}

template <typename F>
void CheckTree::ForEachLeaf(F f) const {
  for (int g = 0; g < topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = topLevelItem(g);
    for (int i = 0; i < group->childCount(); ++i) f(group->child(i));
  }
}

std::vector<int> CheckTree::CheckedTags() const {
  std::vector<int> tags;
  ForEachLeaf([&](QTreeWidgetItem* leaf) {
    if (leaf->checkState(0) == Qt::Checked) tags.push_back(Tag(leaf));
  });
  return tags;
}

void CheckTree::SetLeafChecked(int tag, bool checked) {
  ForEachLeaf([&](QTreeWidgetItem* leaf) {
    // Every leaf with this tag is set, so duplicate tags change together.
    if (Tag(leaf) == tag) leaf->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  });
}

void CheckTree::CheckAll(bool checked) {
  // Setting each group's box lets auto-tristate carry the state down to its leaves.
  for (int g = 0; g < topLevelItemCount(); ++g)
    topLevelItem(g)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace dorix::widgets
