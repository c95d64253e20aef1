#pragma once

#include <QListWidget>

namespace dorix::widgets {

// A list whose entries each carry a check box; entries can be dragged into a new order.
// An entry too long for the list is shortened in the middle, so both ends of a path
// (its first folders and its file name) stay in sight; its tooltip holds all of it.
class CheckListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit CheckListBox(QWidget* parent = nullptr);

  QListWidgetItem* AddItem(const QString& text, bool checked);
  bool IsChecked(int row) const;
  void SetChecked(int row, bool checked);
  void CheckAll(bool checked);
  int CheckedCount() const;

 signals:
  // A check box toggled (by the user, or by SetChecked); not other changes of an entry.
  void CheckChanged(int row, bool checked);

 private:
  // The check state last told, kept with each entry.
  static constexpr int kToldCheckRole = Qt::UserRole + 1;
};

}  // namespace dorix::widgets
