#pragma once

#include <QTreeWidget>
#include <vector>

namespace dorix::widgets {

// A tree of groups and leaves with check boxes. Each leaf carries a tag (a number of the
// caller's); a group's box follows its leaves (checked, unchecked or partly) and checks
// or clears them all.
class CheckTree : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CheckTree(QWidget* parent = nullptr);

  QTreeWidgetItem* AddGroup(const QString& text);
  QTreeWidgetItem* AddLeaf(QTreeWidgetItem* group, const QString& text, int tag, bool checked);
  static int Tag(const QTreeWidgetItem* item);  // -1 for a group
  static void SetTag(QTreeWidgetItem* leaf, int tag);

  // Tags of the checked leaves, in tree order.
  std::vector<int> CheckedTags() const;
  void SetLeafChecked(int tag, bool checked);
  void CheckAll(bool checked);

 signals:
  void LeafCheckChanged(int tag, bool checked);

 private:
  template <typename F>
  void ForEachLeaf(F f) const;
};

}  // namespace dorix::widgets
