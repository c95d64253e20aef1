/*
 * Checks DropPictureFiles and DropMusicFiles against LogList, a DroppableList that keeps its
 * entries in a QStringList and logs every call made to it. The table test compares the entries
 * left after a drop: which extensions each handler takes, with case ignored, and which names it
 * skips because they are already present. orderOfSteps compares the call log itself, which fixes
 * the order of adding, selecting, marking and counting.
 */
#include <QtTest>

#include "drop/DropHandlers.h"

using namespace dorix;

namespace {

// A list that writes down what the drop asked of it.
class LogList : public DroppableList {
 public:
  // Lookup ignores case, so a name already present in another case counts as present.
  explicit LogList(QStringList entries = {}) : Entries(std::move(entries)) {}
  bool ContainsIgnoringCase(const std::string& path) const override {
    return Entries.contains(QString::fromStdString(path), Qt::CaseInsensitive);
  }
  void AppendChecked(const std::string& path) override {
    Entries << QString::fromStdString(path);
    Log << "add " + Entries.last();
  }
  // Logs the index of the last entry. An empty list logs -1.
  void SelectLast() override { Log << QString("select %1").arg(Entries.size() - 1); }
  void MarkChanged() override { Log << "mark"; }
  void UpdateCountLabel() override { Log << QString("count %1").arg(Entries.size()); }

  QStringList Entries;
  QStringList Log;
};

std::vector<std::string> Names(const QStringList& names) {
  std::vector<std::string> v;
  for (const QString& n : names) v.push_back(n.toStdString());
  return v;
}

}  // namespace

class DropHandlersTest : public QObject {
  Q_OBJECT

 private slots:
  void drops_data() {
    QTest::addColumn<bool>("music");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("after");
    // Extensions are matched in any case, for example G.JPG and h.Gif.
    QTest::newRow("picture types") << false << QStringList{}
                                   << QStringList{"/p/a.gif", "/p/b.jpg", "/p/c.bmp", "/p/d.wmf",
                                                  "/p/e.emf", "/p/f.ico", "/p/G.JPG", "/p/h.Gif"}
                                   << QStringList{"/p/a.gif", "/p/b.jpg", "/p/c.bmp", "/p/d.wmf",
                                                  "/p/e.emf", "/p/f.ico", "/p/G.JPG", "/p/h.Gif"};
    QTest::newRow("today's picture types")
        << false << QStringList{} << QStringList{"/p/a.png",  "/p/b.webp", "/p/c.heic", "/p/d.heif",
                                                 "/p/e.avif", "/p/F.PNG",  "/p/g.HEIC"}
        << QStringList{"/p/a.png",  "/p/b.webp", "/p/c.heic", "/p/d.heif",
                       "/p/e.avif", "/p/F.PNG",  "/p/g.HEIC"};
    // Only the name's last extension counts. A .png folder or a .png before .tif does not admit
    // the file, and .jpeg is refused although .jpg is taken.
    QTest::newRow("other pictures refused") << false << QStringList{"/p/old.jpg"}
                                            << QStringList{"/p/a.jpeg", "/p/b.tif", "/p/c.txt",    "/p/d.mp3",
                                                           "/p/noext",  "/p.png/x", "/p/e.png.tif"}
                                            << QStringList{"/p/old.jpg"};
    // /P/NEW.JPG is refused because new.jpg, added earlier in the same drop, is already in the
    // list.
    QTest::newRow("same path in other case")
        << false << QStringList{"/p/Old.JPG"} << QStringList{"/p/old.jpg", "/p/new.jpg", "/P/NEW.JPG"}
        << QStringList{"/p/Old.JPG", "/p/new.jpg"};
    // The music handler takes .mp3, .wav and .mid only. a.MP3 is refused as a case variant of
    // a.mp3.
    QTest::newRow("music types") << true << QStringList{}
                                 << QStringList{"/m/a.mp3",  "/m/b.wav", "/m/c.mid", "/m/D.MP3",
                                                "/m/e.midi", "/m/f.ogg", "/m/g.jpg", "/m/a.MP3"}
                                 << QStringList{"/m/a.mp3", "/m/b.wav", "/m/c.mid", "/m/D.MP3"};
  }
  void drops() {
    QFETCH(bool, music);
    QFETCH(QStringList, before);
    QFETCH(QStringList, dropped);
    LogList list(before);
    if (music)
      DropMusicFiles(list, Names(dropped));
    else
      DropPictureFiles(list, Names(dropped));
    QTEST(list.Entries, "after");
  }

  // After every name, taken or not, the last entry is selected and the list marked;
  // only the picture list updates its count, once at the end.
  void orderOfSteps() {
    LogList pictures;
    DropPictureFiles(pictures, {"/p/a.tif", "/p/b.jpg", "/p/c.txt"});
    // Traced: a.tif is refused while the list is empty, so select logs -1. b.jpg is added at index
    // 0. c.txt is refused and selects 0 again.
    QCOMPARE(pictures.Log, (QStringList{"select -1", "mark", "add /p/b.jpg", "select 0", "mark", "select 0",
                                        "mark", "count 1"}));
    LogList music;
    DropMusicFiles(music, {"/m/a.mp3", "/m/a.txt"});
    QCOMPARE(music.Log, (QStringList{"add /m/a.mp3", "select 0", "mark", "select 0", "mark"}));
    LogList nothing;
    DropPictureFiles(nothing, {});
    // A drop of no names still updates the count.
    QCOMPARE(nothing.Log, QStringList{"count 0"});
  }
};

QTEST_GUILESS_MAIN(DropHandlersTest)
#include "DropHandlersTest.moc"
