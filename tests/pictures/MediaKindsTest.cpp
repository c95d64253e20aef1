// The media-kinds table and what is made from it: the lists a user reads (dialog
// filters, captions) and the look-up every decoder and player choice goes through.
#include <QtTest>
#include <set>

#include "media/MediaKinds.h"

using namespace dorix;

namespace {

// Turns the library's std::string lists into a QStringList so that QTEST can compare them against
// a data column.
QStringList ToQt(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& t : texts) list << QString::fromStdString(t);
  return list;
}

}  // namespace

class MediaKindsTest : public QObject {
  Q_OBJECT

 private slots:
  // Extensions are looked up lower-cased with their dot, so every row must be written
  // that way and once; a kind's rows must stand together, or its filter would split.
  void rowsAreWellFormed() {
    // insert().second is false for an extension seen before, so a duplicate row fails.
    std::set<std::string> seen;
    std::set<std::string> closed;  // descriptions whose rows have ended
    const char* open = nullptr;
    for (const MediaKind& kind : MediaKinds()) {
      const std::string ext = kind.extension;
      QVERIFY2(ext.size() > 1 && ext[0] == '.', kind.extension);
      QVERIFY2(QString::fromStdString(ext) == QString::fromStdString(ext).toLower(), kind.extension);
      QVERIFY2(seen.insert(ext).second, kind.extension);
      QVERIFY(kind.description && *kind.description);
      // When the description changes, the previous one is closed; for rows A, A, B, A the fourth
      // row finds A already closed and fails, because A's rows are split.
      if (open && std::string(open) != kind.description) closed.insert(open);
      QVERIFY2(!closed.count(kind.description), kind.description);
      open = kind.description;
      // Music rows, and only music rows, must be played by one of the three player handlers.
      const bool music = kind.mediaClass == MediaClass::Music;
      const bool player = kind.handler == MediaHandler::Mpeg || kind.handler == MediaHandler::Wave ||
                          kind.handler == MediaHandler::Midi;
      QCOMPARE(player, music);
    }
  }

  void dialogFilters_data() {
    QTest::addColumn<int>("mediaClass");
    QTest::addColumn<QStringList>("filters");
    // The first filter gathers every extension of the class in table order, and one filter follows
    // for each description with its own extensions.
    QTest::newRow("pictures") << int(MediaClass::Picture)
                              << QStringList{
                                     "All Pictures (*.gif *.jpg *.jpeg *.bmp *.wmf *.emf *.ico *.png "
                                     "*.webp *.heic *.heif *.avif)",
                                     "GIF Image (*.gif)",
                                     "JPEG Image File (*.jpg *.jpeg)",
                                     "Bitmaps (*.bmp)",
                                     "Metafiles (*.wmf)",
                                     "Enhanced Metafiles (*.emf)",
                                     "Icons (*.ico)",
                                     "PNG Image (*.png)",
                                     "WebP Image (*.webp)",
                                     "HEIF Image (*.heic *.heif)",
                                     "AVIF Image (*.avif)"};
    QTest::newRow("music") << int(MediaClass::Music)
                           << QStringList{"All Music (*.mp3 *.wav *.mid)", "Mp3 Files (*.mp3)",
                                          "Wave Files (*.wav)", "MIDI Files (*.mid)"};
  }
  void dialogFilters() {
    QFETCH(int, mediaClass);
    QTEST(ToQt(MediaDialogFilters(MediaClass(mediaClass))), "filters");
  }

  void captionNames() {
    // The captions are not the extensions: JPG stands for .jpg and .jpeg, HEIC for .heic and
    // .heif, and icons are left out.
    QCOMPARE(MediaCaptionNames(MediaClass::Picture),
             std::string("GIF, JPG, BMP, WMF, EMF, PNG, WebP, HEIC, AVIF"));
    QCOMPARE(MediaCaptionNames(MediaClass::Music), std::string("MP3, WAV, MIDI"));
  }

  void lookUp_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("mediaClass");
    QTest::addColumn<QString>("extension");  // of the row found; empty for none
    const int picture = int(MediaClass::Picture), music = int(MediaClass::Music);
    QTest::newRow("upper-cased") << "/p/PHOTO.JPEG" << picture << ".jpeg";
    QTest::newRow("mixed case") << "/p/a.Gif" << picture << ".gif";
    // Only the text after the last dot is the extension.
    QTest::newRow("last dot counts") << "/p/a.mp3.bmp" << picture << ".bmp";
    // A dot in a folder name is ignored, so a file name with no dot has no kind.
    QTest::newRow("dot in the folder only") << "/p.jpg/photo" << picture << "";
    QTest::newRow("no extension") << "/p/photo" << picture << "";
    // A name that is only a dot and letters still counts as having that extension.
    QTest::newRow("hidden file") << "/p/.ico" << picture << ".ico";
    // The look-up is limited to the class asked for, so a known extension of another class gives
    // none.
    QTest::newRow("music is no picture") << "/m/a.mp3" << picture << "";
    QTest::newRow("picture is no music") << "/p/a.jpg" << music << "";
    QTest::newRow("music") << "/m/a.MID" << music << ".mid";
    // Only the exact table spelling matches; .midi is not a row.
    QTest::newRow("long MIDI spelling") << "/m/a.midi" << music << "";
  }
  void lookUp() {
    QFETCH(QString, path);
    QFETCH(int, mediaClass);
    QFETCH(QString, extension);
    const MediaKind* kind = MediaKindOf(path.toStdString(), MediaClass(mediaClass));
    // A null result is compared as an empty string, which is how the rows write "no row found".
    QCOMPARE(kind ? QString(kind->extension) : QString(), extension);
  }
};

QTEST_GUILESS_MAIN(MediaKindsTest)
#include "MediaKindsTest.moc"
