#include "widgets/CheckListBox.h"

#include <QStyledItemDelegate>

namespace dorix::widgets {

namespace {

// Entries ask for no width of their own: the list then lays each one out as wide as
// itself and elides what does not fit, instead of scrolling sideways.
class ElidingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(1);
    return size;
  }
};

}  // namespace

CheckListBox::CheckListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new ElidingDelegate(this));
  setTextElideMode(Qt::ElideMiddle);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setDragDropMode(QAbstractItemView::InternalMove);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // An entry changes for other reasons too (its icon, its hint): only a new check state
  // is told.
  connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const bool checked = item->checkState() == Qt::Checked;
    if (item->data(kToldCheckRole).toBool() == checked) return;
    item->setData(kToldCheckRole, checked);
    emit CheckChanged(row(item), checked);
  });
}

QListWidgetItem* CheckListBox::AddItem(const QString& text, bool checked) {
  auto* item = new QListWidgetItem(text);
  item->setToolTip(text);
  item->setFlags((item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  item->setData(kToldCheckRole, checked);
  addItem(item);
  return item;
}

bool CheckListBox::IsChecked(int row) const {
  const QListWidgetItem* it = item(row);
  return it && it->checkState() == Qt::Checked;
}

void CheckListBox::SetChecked(int row, bool checked) {
  if (QListWidgetItem* it = item(row)) it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CheckListBox::CheckAll(bool checked) {
  for (int i = 0; i < count(); ++i) SetChecked(i, checked);
}

int CheckListBox::CheckedCount() const {
  int n = 0;
  for (int i = 0; i < count(); ++i) n += IsChecked(i) ? 1 : 0;
  return n;
}

}  // namespace dorix::widgets
