#pragma once

// A drag from a file manager, played on a widget as Qt delivers one: the data it offers
// for a selection of files, then enter, one move and the drop.

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <memory>

namespace dorix::test {

// What a file manager offers for a selection of files: their file: URLs and, as plain
// text, their paths.
inline std::unique_ptr<QMimeData> FileManagerData(const QStringList& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  data->setUrls(urls);
  data->setText(paths.join('\n'));
  return data;
}

struct DragSeen {
  bool EnterTaken = false;
  bool MoveTaken = false;
  Qt::DropAction Shown = Qt::IgnoreAction;
  bool DropTaken = false;
};

// Sent where Qt sends them: to the widget under the cursor that takes drops (for a
// list, its viewport).
inline DragSeen Drag(QWidget* widget, const QMimeData* data,
                     Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
  DragSeen seen;
  const QPoint pos(10, 10);
  QDragEnterEvent enter(pos, possible, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &enter);
  seen.EnterTaken = enter.isAccepted();
  QDragMoveEvent move(pos, possible, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &move);
  seen.MoveTaken = move.isAccepted();
  if (seen.MoveTaken) seen.Shown = move.dropAction();
  QDropEvent drop(QPointF(pos), possible, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &drop);
  seen.DropTaken = drop.isAccepted();
  return seen;
}

}  // namespace dorix::test
