#pragma once

#include <QWidget>
#include <vector>

class QButtonGroup;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace dorix::widgets {

// An outlook-style navigation bar: a column of group headers, of which the open one
// shows its items as large buttons with the caption under the icon. Headers below the
// open group sit at the bottom. One item of the whole bar is current at a time. The bar
// is one stop for Tab, at its current item, and the arrow keys go on from there to the
// other items, as in a tab bar; an item's caption may carry a mnemonic ("&Images").
class OutlookBar : public QWidget {
  Q_OBJECT

 public:
  explicit OutlookBar(QWidget* parent = nullptr);

  int AddGroup(const QString& caption);
  int AddItem(int group, const QIcon& icon, const QString& caption);

  int GroupCount() const { return static_cast<int>(groups_.size()); }
  int ItemCount(int group) const;
  int OpenGroup() const { return open_; }
  void SetOpenGroup(int group);
  // The current item of the bar: its group and index, or -1, -1.
  std::pair<int, int> CurrentItem() const;
  void SetCurrentItem(int group, int item);

 signals:
  void GroupOpened(int group);
  void ItemClicked(int group, int item);

 private:
  void FollowCurrentWithTab();

  struct Group {
    QPushButton* header;
    QWidget* page;
    QVBoxLayout* items;
    std::vector<QToolButton*> buttons;
  };

  QVBoxLayout* layout_;
  QButtonGroup* exclusive_;
  std::vector<Group> groups_;
  int open_ = -1;
};

}  // namespace dorix::widgets
