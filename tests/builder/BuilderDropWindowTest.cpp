// Files dragged from a file manager onto the builder's two lists, through the real
// window and its drop targets.
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

#include "builder/WindowHarness.h"
#include "builder/window/MusicListPage.h"
#include "builder/window/PictureListPage.h"
#include "support/FileDrag.h"
#include "widgets/CheckListBox.h"

using namespace dorix;
using dorix::test::BuilderSandbox;
using dorix::test::CatchMessage;
using dorix::test::Drag;
using dorix::test::DragSeen;
using dorix::test::Entries;
using dorix::test::FileManagerData;
using dorix::test::ShownBuilder;

// Each test slot gets a fresh sandbox folder and a freshly shown builder window built from that
// sandbox's context, made in init and torn down in cleanup.
class BuilderDropWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BuilderSandbox> box_;
  // Cleanup resets this before box_, so the window never outlives the sandbox context it was built
  // from.
  std::unique_ptr<ShownBuilder> w_;

  widgets::CheckListBox* Images() const { return w_->form->ImagesPage->ImageList; }
  widgets::CheckListBox* Music() const { return w_->form->MusicPage->MusicList; }
  // Keeps order and duplicates, so an expected name list can be compared directly with the list's
  // entries.
  QStringList Paths(const QStringList& names) const {
    QStringList paths;
    for (const QString& n : names) paths << QString::fromStdString(box_->dir.Path(n.toStdString()));
    return paths;
  }
  // The mime data is owned here and lives until Drag returns. The drag goes to the viewport
  // because that is the widget a Qt item view takes drop events on.
  DragSeen DropOn(QListWidget* list, const QStringList& names) const {
    const std::unique_ptr<QMimeData> data = FileManagerData(Paths(names));
    return Drag(list->viewport(), data.get());
  }

 private slots:
  void init() {
    box_ = std::make_unique<BuilderSandbox>();
    w_ = std::make_unique<ShownBuilder>(box_->ctx);
  }
  void cleanup() {
    w_.reset();
    box_.reset();
  }

  // "taken" expects .ico and an upper-case .JPG to be accepted in drop order. "refused" expects
  // .jpeg, .tif and .txt to be left out. The third row expects a.jpg, a.jpg and A.JPG to collapse
  // into one entry.
  void picturesByTheirExtension_data() {
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("taken") << QStringList{"c.ico", "a.jpg", "B.JPG"}
                           << QStringList{"c.ico", "a.jpg", "B.JPG"};
    QTest::newRow("refused") << QStringList{"a.jpg", "d.jpeg", "e.tif", "f.txt"} << QStringList{"a.jpg"};
    QTest::newRow("the same file twice") << QStringList{"a.jpg", "a.jpg", "A.JPG"} << QStringList{"a.jpg"};
  }
  // The enter and copy action must be accepted even in the "refused" row, where three of four
  // files are left out. Every remaining entry must be checked. The count label must read
  // after.size(): 3 for "taken", 1 for the other rows.
  void picturesByTheirExtension() {
    QFETCH(QStringList, dropped);
    for (const QString& name : dropped) box_->Picture(name.toStdString());
    const DragSeen seen = DropOn(Images(), dropped);
    QVERIFY(seen.EnterTaken);
    QCOMPARE(seen.Shown, Qt::CopyAction);
    QVERIFY(seen.DropTaken);

    QFETCH(QStringList, after);
    QCOMPARE(Entries(Images()), Paths(after));
    for (int i = 0; i < Images()->count(); ++i) QVERIFY(Images()->IsChecked(i));
    // The last entry selected and shown, the list marked, the count told.
    QCOMPARE(Images()->currentRow(), Images()->count() - 1);
    QVERIFY(!w_->form->ImagesPage->ThumbnailLabel->pixmap().isNull());
    QVERIFY(w_->form->Model().Marks().Has(builder::Changed::Images));
    QCOMPARE(w_->form->ImagesPage->CountLabel->text(), QString("Images Count: %1").arg(after.size()));
  }

  // Nothing taken, yet the list counts as changed and its last entry is selected.
  void refusedDropStillMarksTheList() {
    box_->Picture("old.jpg");
    w_->form->AddPictureFiles(Paths({"old.jpg"}));
    // The mark and the selection are cleared first, so the checks below pass only if the refused
    // drop sets them again.
    w_->form->Model().ForgetChanges();
    Images()->setCurrentRow(-1);
    QVERIFY(DropOn(Images(), {"d.jpeg", "e.tif", "f.txt"}).DropTaken);
    QCOMPARE(Entries(Images()), Paths({"old.jpg"}));
    // Row 0 is old.jpg, the only and therefore the last entry.
    QCOMPARE(Images()->currentRow(), 0);
    QVERIFY(w_->form->Model().Marks().Has(builder::Changed::Images));
  }

  // A damaged picture is reported when its thumbnail is made, and the drop stands.
  void damagedPictureIsReportedAndKept() {
    box_->Picture("good.jpg");
    // The name ends in .jpg but the content is not a picture, so it passes the extension check and
    // fails only when its thumbnail is made.
    box_->File("broken.jpg", "\xFF\xD8\xFF\xE0 not a picture");
    // The message text is read after the drop, so this pointer is filled later by what the window
    // reports.
    const std::shared_ptr<QString> message = CatchMessage();
    QVERIFY(DropOn(Images(), {"good.jpg", "broken.jpg"}).DropTaken);
    QVERIFY(!message->isEmpty());
    // The broken file stays listed and counted, giving 2.
    QCOMPARE(Entries(Images()), Paths({"good.jpg", "broken.jpg"}));
    QCOMPARE(w_->form->ImagesPage->CountLabel->text(), QString("Images Count: 2"));
  }

  // A name that a project file cannot keep is named to the user, the others are taken;
  // whether dropped or chosen in the Add dialog.
  void unstorableNameIsReported_data() {
    QTest::addColumn<bool>("music");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("dropped picture") << false << true << QStringList{"a=b.jpg", "fine.jpg"};
    QTest::newRow("added picture") << false << false << QStringList{"a=b.jpg", "fine.jpg"};
    QTest::newRow("dropped music") << true << true << QStringList{"a=b.mp3", "fine.mp3"};
    QTest::newRow("added music") << true << false << QStringList{"a=b.mp3", "fine.mp3"};
  }
  void unstorableNameIsReported() {
    QFETCH(bool, music);
    QFETCH(bool, drop);
    QFETCH(QStringList, names);
    // Picture also creates the .mp3 files; this test relies only on their names and paths.
    for (const QString& name : names) box_->Picture(name.toStdString());
    QListWidget* list = music ? static_cast<QListWidget*>(Music()) : Images();
    const std::shared_ptr<QString> message = CatchMessage();
    if (drop) {
      QVERIFY(DropOn(list, names).DropTaken);
    } else if (music) {
      w_->form->AddMusicFiles(Paths(names));
    } else {
      w_->form->AddPictureFiles(Paths(names));
    }
    // The first path, followed by the stated reason, must appear in the message; on failure the
    // caught text is printed.
    QVERIFY2(message->contains(Paths(names).first() + ": its name holds an \"=\""), qPrintable(*message));
    // Only the last name survives, e.g. fine.jpg or fine.mp3.
    QCOMPARE(Entries(list), Paths({names.last()}));
  }

  void musicByItsExtension() {
    // No files are created here, so acceptance rests on names alone. d.jpg is refused and the
    // second a.mp3 is a duplicate, leaving four entries; row 3 is e.MP3.
    const DragSeen seen = DropOn(Music(), {"a.mp3", "b.wav", "c.mid", "d.jpg", "e.MP3", "a.mp3"});
    QCOMPARE(seen.Shown, Qt::CopyAction);
    QVERIFY(seen.DropTaken);
    QCOMPARE(Entries(Music()), Paths({"a.mp3", "b.wav", "c.mid", "e.MP3"}));
    QCOMPARE(Music()->currentRow(), 3);
    QVERIFY(w_->form->Model().Marks().Has(builder::Changed::Music));
    // Pictures stay where they belong.
    QCOMPARE(Images()->count(), 0);
    QVERIFY(!w_->form->Model().Marks().Has(builder::Changed::Images));
  }
};

QTEST_MAIN(BuilderDropWindowTest)
#include "BuilderDropWindowTest.moc"
