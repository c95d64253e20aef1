// The two ends of a real drag under X11, for the end-to-end drop test.
//   test_drop_peer source PATH...   a window at (0,0) whose mouse press drags PATHs as a
//                                   file manager does; prints "ended <action>" after it.
//   test_drop_peer target [PATH...] the program's check list box at (400,0) holding PATHs,
//                                   with the drop target and the picture list's rules;
//                                   prints the list after every drop ("entries ...") and
//                                   whenever its own entries move ("order ...").
// Both print "ready" once their window is on the screen.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <cstdio>

#include "drop/DropHandlers.h"
#include "drop/WidgetDropTarget.h"
#include "widgets/CheckListBox.h"

namespace {

class Source : public QWidget {
 public:
  explicit Source(QStringList paths) : paths_(std::move(paths)) {}

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths_) urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    data->setText(paths_.join('\n'));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    std::printf("ended %d\n", int(action));
    std::fflush(stdout);
  }

 private:
  QStringList paths_;
};

class PictureList : public dorix::DroppableList {
 public:
  bool ContainsIgnoringCase(const std::string& path) const override {
    return !Box.findItems(QString::fromStdString(path), Qt::MatchFixedString).isEmpty();
  }
  void AppendChecked(const std::string& path) override { Box.AddItem(QString::fromStdString(path), true); }
  void SelectLast() override { Box.setCurrentRow(Box.count() - 1); }
  void MarkChanged() override { ++Marks; }
  void UpdateCountLabel() override {
    QStringList entries;
    for (int i = 0; i < Box.count(); ++i) entries << Box.item(i)->text();
    std::printf("entries %s\nmarks %d\n", entries.join('|').toUtf8().constData(), Marks);
    std::fflush(stdout);
  }
  dorix::widgets::CheckListBox Box;
  int Marks = 0;
};

void SayReadyWhenExposed(QWidget* w) {
  auto* timer = new QTimer(w);
  QObject::connect(timer, &QTimer::timeout, w, [w, timer] {
    if (!w->windowHandle() || !w->windowHandle()->isExposed()) return;
    timer->stop();
    std::printf("ready\n");
    std::fflush(stdout);
  });
  timer->start(20);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 2 && args[1] == "source") {
    Source source(args.mid(2));
    source.setGeometry(0, 0, 200, 200);
    source.show();
    SayReadyWhenExposed(&source);
    return app.exec();
  }
  PictureList list;
  dorix::DropArea drop;
  drop.SetTargetControl(new dorix::WidgetDropTarget(&list.Box));
  drop.OnDropFiles = [&list](dorix::DragDropTarget*, const std::vector<std::string>& names) {
    dorix::DropPictureFiles(list, names);
  };
  drop.Loaded();
  for (const QString& path : args.mid(2)) list.Box.AddItem(path, true);
  QObject::connect(list.Box.model(), &QAbstractItemModel::rowsMoved, &list.Box, [&list] {
    QStringList order;
    for (int i = 0; i < list.Box.count(); ++i) order << list.Box.item(i)->text();
    std::printf("order %s\n", order.join('|').toUtf8().constData());
    std::fflush(stdout);
  });
  list.Box.setGeometry(400, 0, 300, 300);
  list.Box.show();
  SayReadyWhenExposed(&list.Box);
  return app.exec();
}
