/*
 * Tests that a list widget wired through a DropArea and a WidgetDropTarget takes file drags from a
 * file manager, hands the paths to the picture or music drop handler, and answers other drags
 * differently. StandInList implements DroppableList on a CheckListBox and counts MarkChanged
 * calls, so the assertions can see what a handler did. DropList connects OnDropFiles to one of the
 * two handlers and then calls Loaded, which the registration test shows is the step that turns
 * drops on. Each drag is played by Drag, which reports whether the enter and the drop were taken
 * and which action was shown.
 */
#include <QtTest>

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>

#include "drop/DropHandlers.h"
#include "drop/WidgetDropTarget.h"
#include "support/FileDrag.h"
#include "widgets/CheckListBox.h"

using namespace dorix;
using dorix::test::Drag;
using dorix::test::DragSeen;
using dorix::test::FileManagerData;

namespace {

// The builder's list as a drop sees it, on the program's check list box.
class StandInList : public DroppableList {
 public:
  bool ContainsIgnoringCase(const std::string& path) const override {
    // MatchFixedString compares the whole text without regard to case, so "/P/A.JPG" counts as
    // already present once "/p/a.jpg" is in the box.
    return !Box.findItems(QString::fromStdString(path), Qt::MatchFixedString).isEmpty();
  }
  void AppendChecked(const std::string& path) override { Box.AddItem(QString::fromStdString(path), true); }
  // Selecting the last row is what lets fileManagerDrops expect currentRow() to equal count() - 1
  // after its drags.
  void SelectLast() override { Box.setCurrentRow(Box.count() - 1); }
  // This counts calls, not additions: the tests expect one call for every dropped name, including
  // refused names and duplicates. The "pictures" row drops 6 names, adds 3 and expects a count of
  // 6.
  void MarkChanged() override { ++Marks; }
  // Only picture drops are expected to set this label; the music row expects it to stay empty.
  void UpdateCountLabel() override { CountLabel.setText(QString("Images Count: %1").arg(Box.count())); }

  // Returns the texts in row order, so a comparison also checks the order in which files were
  // appended.
  QStringList Entries() const {
    QStringList e;
    for (int i = 0; i < Box.count(); ++i) e << Box.item(i)->text();
    return e;
  }

  widgets::CheckListBox Box;
  QLabel CountLabel;
  int Marks = 0;
};

// The list with its drop target wired as the builder wires it.
struct DropList {
  explicit DropList(bool music) {
    // The target wraps the box itself; the tests send drags both to its viewport and to its frame.
    Drop.SetTargetControl(new WidgetDropTarget(&List.Box));
    // The handler is chosen once, by the flag captured here, and every drop goes to that handler.
    Drop.OnDropFiles = [this, music](DragDropTarget*, const std::vector<std::string>& names) {
      if (music)
        DropMusicFiles(List, names);
      else
        DropPictureFiles(List, names);
    };
    // Loaded must come after SetTargetControl; registration shows that before this call the
    // viewport does not yet accept drops.
    Drop.Loaded();
    List.Box.resize(200, 100);
  }
  StandInList List;
  DropArea Drop;
};

}  // namespace

class WidgetDropTargetTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives the handler kind, the unchecked entries already present, a list of separate
  // drags, and the list expected at the end.
  void fileManagerDrops_data() {
    QTest::addColumn<bool>("music");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QList<QStringList>>("drags");
    QTest::addColumn<QStringList>("after");
    // Of the six names, only the .jpg, .JPG and .ico names are expected to be added; the case of
    // the extension does not matter.
    QTest::newRow("pictures") << false << QStringList{}
                              << QList<QStringList>{{"/p/a.jpg", "/p/b.JPG", "/p/c.ico", "/p/d.jpeg",
                                                     "/p/e.tif", "/p/f.txt"}}
                              << QStringList{"/p/a.jpg", "/p/b.JPG", "/p/c.ico"};
    // Every dropped name is refused here, so the two existing entries must stay as they were.
    QTest::newRow("refused pictures") << false << QStringList{"/p/old.gif", "/p/last.bmp"}
                                      << QList<QStringList>{{"/p/d.jpeg", "/p/e.tif", "/p/f.txt"}}
                                      << QStringList{"/p/old.gif", "/p/last.bmp"};
    // The second drag repeats the path and adds an upper-case copy of it. Both are refused because
    // the comparison ignores case.
    QTest::newRow("the same file twice")
        << false << QStringList{} << QList<QStringList>{{"/p/a.jpg"}, {"/p/a.jpg", "/P/A.JPG"}}
        << QStringList{"/p/a.jpg"};
    // Spaces, non-ASCII letters, '#' and '%' must arrive as the plain paths, whatever encoding
    // FileManagerData gives them in the drag.
    QTest::newRow("escaped names") << false << QStringList{}
                                   << QList<QStringList>{{"/home/u/My Pictures/été #1.jpg",
                                                          "/home/u/100%.gif"}}
                                   << QStringList{"/home/u/My Pictures/été #1.jpg", "/home/u/100%.gif"};
    // The second a.mp3 in the same drag is added only once, and d.jpg is not taken as music.
    QTest::newRow("music") << true << QStringList{}
                           << QList<QStringList>{{"/m/a.mp3", "/m/b.wav", "/m/c.mid", "/m/d.jpg", "/m/a.mp3"}}
                           << QStringList{"/m/a.mp3", "/m/b.wav", "/m/c.mid"};
  }
  void fileManagerDrops() {
    QFETCH(bool, music);
    QFETCH(QStringList, before);
    QFETCH(QList<QStringList>, drags);
    DropList target(music);
    // Earlier entries are added unchecked, so the check further down looks only at the rows the
    // drops added.
    for (const QString& b : before) target.List.Box.AddItem(b, false);
    int names = 0;
    for (const QStringList& paths : drags) {
      const std::unique_ptr<QMimeData> data = FileManagerData(paths);
      const DragSeen seen = Drag(target.List.Box.viewport(), data.get());
      // Every drag must be entered, shown as a copy and dropped, even when the handler then
      // refuses every file.
      QVERIFY(seen.EnterTaken);
      QCOMPARE(seen.Shown, Qt::CopyAction);
      QVERIFY(seen.DropTaken);
      // This adds up every name dragged, because MarkChanged is expected once per name.
      names += paths.size();
    }
    QTEST(target.List.Entries(), "after");
    QCOMPARE(target.List.Marks, names);
    QCOMPARE(target.List.Box.currentRow(), target.List.Box.count() - 1);
    // Rows from before.size() on are the ones the drops appended, and AppendChecked must have
    // checked each of them.
    for (int i = before.size(); i < target.List.Box.count(); ++i) QVERIFY(target.List.Box.IsChecked(i));
    QCOMPARE(target.List.CountLabel.text(),
             music ? QString() : QString("Images Count: %1").arg(target.List.Box.count()));
  }

  // Only files reach the lists: a web address shows link and adds nothing, data of
  // no known kind shows no drop and is not delivered.
  void otherDrags() {
    DropList target(false);
    QMimeData web;
    // A web address shows a link action and the drop is taken, yet the checks further down expect
    // the list to stay empty.
    web.setUrls({QUrl("https://example.org/a.jpg")});
    const DragSeen link = Drag(target.List.Box.viewport(), &web);
    QCOMPARE(link.Shown, Qt::LinkAction);
    QVERIFY(link.DropTaken);

    QMimeData unknown;
    // A MIME type the target does not know must be refused at the first step.
    unknown.setData("application/x-something", "bytes");
    const DragSeen none = Drag(target.List.Box.viewport(), &unknown);
    QVERIFY(!none.MoveTaken);
    QVERIFY(!none.DropTaken);

    // A source that only moves cannot be answered with copy.
    const std::unique_ptr<QMimeData> files = FileManagerData({"/p/a.jpg"});
    // The source allows only MoveAction, so the target's copy answer cannot be given and the drag
    // is refused.
    const DragSeen moveOnly = Drag(target.List.Box.viewport(), files.get(), Qt::MoveAction);
    QVERIFY(!moveOnly.MoveTaken);
    QVERIFY(!moveOnly.DropTaken);

    QCOMPARE(target.List.Box.count(), 0);
    QCOMPARE(target.List.Marks, 0);

    // Dropped on the list's frame rather than its viewport, the files arrive all the same.
    QVERIFY(Drag(&target.List.Box, files.get()).DropTaken);
    QCOMPARE(target.List.Entries(), QStringList{"/p/a.jpg"});
  }

  void registration() {
    QListWidget plain;
    // A plain QListWidget starts with drops off on both the widget and its viewport.
    QVERIFY(!plain.acceptDrops());
    QVERIFY(!plain.viewport()->acceptDrops());
    {
      DropArea drop;
      drop.SetTargetControl(new WidgetDropTarget(&plain));
      // Setting the control alone does not enable drops; Loaded does.
      QVERIFY(!plain.viewport()->acceptDrops());
      drop.Loaded();
      QVERIFY(plain.acceptDrops());
      QVERIFY(plain.viewport()->acceptDrops());
    }
    // When the DropArea leaves scope, drops are turned off again on both the widget and its
    // viewport, and a later file drag is not taken.
    QVERIFY(!plain.acceptDrops());
    QVERIFY(!plain.viewport()->acceptDrops());
    const std::unique_ptr<QMimeData> files = FileManagerData({"/p/a.jpg"});
    QVERIFY(!Drag(plain.viewport(), files.get()).MoveTaken);

    // The control may go before the component.
    DropArea outliving;
    {
      // This widget is destroyed while the DropArea still exists, after which TargetControl() must
      // read null.
      QListWidget shortLived;
      outliving.SetTargetControl(new WidgetDropTarget(&shortLived));
      outliving.Loaded();
    }
    QCOMPARE(outliving.TargetControl(), nullptr);
  }
};

QTEST_MAIN(WidgetDropTargetTest)
#include "WidgetDropTargetTest.moc"
