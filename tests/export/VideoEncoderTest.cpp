// The kind of video a file name asks for: its extension, in any case, and never a dot
// of a folder.
#include <QtTest>

#include "export/VideoEncoder.h"

using namespace dorix;

class VideoEncoderTest : public QObject {
  Q_OBJECT

 private slots:
  void kindIsReadFromTheExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("withFallback");  // VideoFileName with MP4 as the fallback
    QTest::newRow("MP4") << "/home/a/holiday.mp4" << true << "/home/a/holiday.mp4";
    QTest::newRow("upper case") << "HOLIDAY.MKV" << true << "HOLIDAY.MKV";
    QTest::newRow("mixed case") << "clip.WebM" << true << "clip.WebM";
    QTest::newRow("another kind") << "clip.avi" << false << "clip.avi.mp4";
    QTest::newRow("no extension") << "trip" << false << "trip.mp4";
    QTest::newRow("a dot alone") << "trip." << false << "trip..mp4";
    QTest::newRow("the extension as the whole name") << "mp4" << false << "mp4.mp4";
    QTest::newRow("the dot of a folder") << "/videos/old.mp4/trip" << false << "/videos/old.mp4/trip.mp4";
    QTest::newRow("two extensions") << "trip.mp4.webm" << true << "trip.mp4.webm";
  }
  void kindIsReadFromTheExtension() {
    QFETCH(QString, name);
    QFETCH(bool, video);
    QCOMPARE(IsVideoFileName(name.toStdString()), video);
    QTEST(QString::fromStdString(VideoFileName(name.toStdString(), VideoFileTypes().front())),
          "withFallback");
  }
};

QTEST_GUILESS_MAIN(VideoEncoderTest)
#include "VideoEncoderTest.moc"
