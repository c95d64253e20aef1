#include "widgets/FileDialogs.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

namespace dorix::widgets {

namespace {

// Room for a name of this many characters beside the other columns.
constexpr int kNameChars = 36;

}  // namespace

void FitFileDialogColumns(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!view) return;
  QHeaderView* header = view->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  // The other columns' widths as their headers need them at least (their contents
  // come as the folder is read).
  const QAbstractItemView* items = view;  // sizeHintForColumn is public there
  int others = 0;
  for (int section = 1; section < header->count(); ++section)
    if (!header->isSectionHidden(section))
      others += qMax(header->sectionSizeHint(section), items->sizeHintForColumn(section));
  const QFontMetrics metrics = dialog.fontMetrics();
  // The dialog's side bar and margins take what it is wider than its list.
  const int around = qMax(0, dialog.sizeHint().width() - view->sizeHint().width());
  int width = around + others + metrics.averageCharWidth() * kNameChars +
              view->verticalScrollBar()->sizeHint().width();
  int height = qMax(dialog.sizeHint().height(), metrics.height() * 26);
  if (const QScreen* screen = dialog.screen()) {
    width = qMin(width, screen->availableGeometry().width());
    height = qMin(height, screen->availableGeometry().height());
  }
  dialog.resize(qMax(width, dialog.width()), qMax(height, dialog.height()));
}

}  // namespace dorix::widgets
