/*
 * Runs the frame tool end to end on two 400x300 noise pictures. initTestCase writes the pictures
 * once as 24-bit BMPs. Each test runs RunFrameTool, or the built dorixtool binary, reads the
 * written frame back, and compares it with a frame rendered directly through FrameRenderer using
 * the same style, progress, step and seed. Bad arguments and failing files are judged only by the
 * exit code. Reverse mode is checked against a forward render with the two pictures' roles
 * exchanged.
 */
#include <QProcess>
#include <QtTest>

#include "EffectsTestUtil.h"
#include "base/Random.h"
#include "effects/BmpWriter.h"
#include "effects/FrameRenderer.h"
#include "effects/FrameTool.h"
#include "media/Picture.h"
#include "support/TestSupport.h"

using namespace dorix;
using namespace dorix::test;

namespace {

// PNG is what the tool writes, not what the show reads: Qt's reader takes it.
Bitmap Load(const std::string& file) {
  if (QString::fromStdString(file).endsWith(".png", Qt::CaseInsensitive))
    return ImageToBitmap(QImage(QString::fromStdString(file)));
  // Anything other than PNG, meaning BMP or JPEG here, goes through the program's extension-based
  // loader and is then converted to a Bitmap.
  PictureHolder p;
  LoadPictureByExtension(p, file);
  return ImageToBitmap(p.Image);
}

// The defaults, seed 1 and step 4, stand for a run that passes neither --seed nor --step, so the
// tests that omit those options compare against them. The screen takes the new picture's size.
Bitmap Expected(int style, int progress, const Bitmap& o, const Bitmap& n, uint64_t seed = 1, int step = 4) {
  FrameRenderer renderer;
  Random random(seed);
  Bitmap screen(n.Width(), n.Height());
  renderer.Render(style, progress, step, o, n, screen, random);
  return screen;
}

}  // namespace

class FrameToolTest : public QObject {
  Q_OBJECT

  Scratch dir_;
  std::string old_, new_;
  Bitmap oldBitmap_, newBitmap_;

 private slots:
  void initTestCase() {
    // Seeds 1 and 2 give two different noise pictures, so a pixel taken from the wrong one shows
    // up as a difference.
    oldBitmap_ = NoiseBitmap(400, 300, 1);
    newBitmap_ = NoiseBitmap(400, 300, 2);
    old_ = dir_.Path("old.bmp");
    new_ = dir_.Path("new.bmp");
    QVERIFY(WriteBmp24(oldBitmap_, old_));
    QVERIFY(WriteBmp24(newBitmap_, new_));
  }

  void writesTheFrameAsBmpOrPng_data() {
    QTest::addColumn<QString>("out");
    QTest::newRow("bmp") << "frame.bmp";
    QTest::newRow("png") << "frame.PNG";
  }
  void writesTheFrameAsBmpOrPng() {
    QFETCH(QString, out);
    const std::string file = dir_.Path(out.toStdString());
    // At style 5 and progress 25 on a 400-wide picture, the checks below expect the left 100
    // columns (400 * 25 / 100) from the new picture and the rest from the old one. The "frame.PNG"
    // row also checks that the extension is matched regardless of case.
    QCOMPARE(RunFrameTool({"--style", "5", "--progress", "25", old_, new_, file}), 0);
    const Bitmap frame = Load(file);
    QCOMPARE(frame, Expected(5, 25, oldBitmap_, newBitmap_));
    QCOMPARE(DifferingPixels(frame, newBitmap_, {0, 0, 100, 300}), 0);
    QCOMPARE(DifferingPixels(frame, oldBitmap_, {100, 0, 400, 300}), 0);
  }

  void decodesAnySupportedKind() {
    // A JPEG against the same picture as BMP: the frame is made of what the decoder gives.
    const std::string jpeg = dir_.Path("new.jpg");
    // JPEG is lossy, so the expected frame below is rendered from the decoded JPEG and not from
    // newBitmap_.
    QVERIFY(BitmapToImage(newBitmap_).save(QString::fromStdString(jpeg), "JPEG"));
    const std::string out = dir_.Path("mixed.bmp");
    // The options come in a different order here, and --step follows the file names, so the tool
    // must accept both; Expected gets the same step of 10.
    QCOMPARE(RunFrameTool({"--progress", "50", "--style", "118", old_, jpeg, out, "--step", "10"}), 0);
    QCOMPARE(Load(out), Expected(118, 50, oldBitmap_, Load(jpeg), 1, 10));
  }

  void seedDecidesTheRandomStyles() {
    auto frame = [&](const char* seed, const char* name) {
      const std::string out = dir_.Path(name);
      // The exit code is not checked here; a failed run would show up as an unreadable or
      // mismatched frame.
      RunFrameTool({"--style", "127", "--progress", "40", "--seed", seed, old_, new_, out});
      return Load(out);
    };
    const Bitmap a = frame("9", "a.bmp"), b = frame("9", "b.bmp"), c = frame("10", "c.bmp");
    QCOMPARE(a, b);
    // A different seed must change the frame, which proves the seed reaches style 127's random
    // choices.
    QVERIFY(!(a == c));
    QCOMPARE(a, Expected(127, 40, oldBitmap_, newBitmap_, 9));
  }

  void refusesWhatItCannotDo_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    // Rows expecting 2 are argument errors. Rows expecting 1 (sizes differ, missing file,
    // unwritable) have valid arguments and fail only on the files themselves.
    QTest::newRow("no style") << QStringList{"--progress", "5", "OLD", "NEW", "out.bmp"} << 2;
    QTest::newRow("progress beyond 100")
        << QStringList{"--style", "5", "--progress", "150", "OLD", "NEW", "o.bmp"} << 2;
    QTest::newRow("not a number") << QStringList{"--style", "5x", "--progress", "5", "OLD", "NEW", "o.bmp"}
                                  << 2;
    QTest::newRow("two files") << QStringList{"--style", "5", "--progress", "5", "OLD", "NEW"} << 2;
    QTest::newRow("unknown option") << QStringList{"--style", "5",   "--progress", "5",
                                                   "--fast",  "OLD", "NEW",        "o.bmp"}
                                    << 2;
    QTest::newRow("sizes differ") << QStringList{"--style", "5", "--progress", "5", "OLD", "SMALL", "o.bmp"}
                                  << 1;
    QTest::newRow("missing file") << QStringList{"--style", "5", "--progress", "5", "OLD", "MISSING", "o.bmp"}
                                  << 1;
    QTest::newRow("style beyond 127")
        << QStringList{"--style", "128", "--progress", "5", "OLD", "NEW", "o.bmp"} << 2;
    QTest::newRow("output neither png nor bmp")
        << QStringList{"--style", "5", "--progress", "5", "OLD", "NEW", "o.jpg"} << 2;
    QTest::newRow("output without extension")
        << QStringList{"--style", "5", "--progress", "5", "OLD", "NEW", "frame"} << 2;
    QTest::newRow("unwritable") << QStringList{"--style", "5",   "--progress",        "5",
                                               "OLD",     "NEW", "/nonexistent/o.bmp"}
                                << 1;
  }
  void refusesWhatItCannotDo() {
    QFETCH(QStringList, args);
    const std::string small = dir_.Path("small.bmp");
    // At 40x30, this picture paired with the 400x300 old one gives the "sizes differ" row.
    WriteBmp24(NoiseBitmap(40, 30, 3), small);
    std::vector<std::string> argv;
    for (const QString& a : args) {
      // Placeholders become real paths. Relative names ending in .bmp or .jpg, and "frame", go
      // into the scratch directory, while "/nonexistent/o.bmp" stays as given so it cannot be
      // written.
      if (a == "OLD")
        argv.push_back(old_);
      else if (a == "NEW")
        argv.push_back(new_);
      else if (a == "SMALL")
        argv.push_back(small);
      else if (a == "MISSING")
        argv.push_back(dir_.Path("missing.gif"));
      else if ((a.endsWith(".bmp") || a.endsWith(".jpg") || a == "frame") && !a.startsWith('/'))
        argv.push_back(dir_.Path(a.toStdString()));
      else
        argv.push_back(a.toStdString());
    }
    QTEST(RunFrameTool(argv), "code");
    // Nothing is written under a name the tool refuses.
    QVERIFY(!QFile::exists(QString::fromStdString(dir_.Path("o.jpg"))));
    // Both refused names are checked after every row, not only after the rows that use them.
    QVERIFY(!QFile::exists(QString::fromStdString(dir_.Path("frame"))));
  }

  // In reverse the old picture retreats the way it would have come in: a wipe from the
  // left at 25 % leaves the old picture's left quarter over the new one, and the run
  // ends (progress 0) on the new picture.
  void reverseExchangesThePicturesRoles_data() {
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("oldColumns");  // columns from the left still showing OLD
    // At progress 100 all 400 columns still show the old picture, at 25 the left 100, and at 0
    // none.
    QTest::newRow("start") << 100 << 400;
    QTest::newRow("a quarter left") << 25 << 100;
    QTest::newRow("end") << 0 << 0;
  }
  void reverseExchangesThePicturesRoles() {
    QFETCH(int, progress);
    QFETCH(int, oldColumns);
    const std::string out = dir_.Path("reverse.bmp");
    QCOMPARE(
        RunFrameTool({"--style", "5", "--progress", std::to_string(progress), "--reverse", old_, new_, out}),
        0);
    const Bitmap frame = Load(out);
    // Reverse must equal a forward render with old and new exchanged.
    QCOMPARE(frame, Expected(5, progress, newBitmap_, oldBitmap_));
    QCOMPARE(DifferingPixels(frame, oldBitmap_, {0, 0, oldColumns, 300}), 0);
    QCOMPARE(DifferingPixels(frame, newBitmap_, {oldColumns, 0, 400, 300}), 0);
  }

  void usageSaysWhatReverseDraws() {
    const QString usage = QString::fromLatin1(FrameToolUsage());
    QVERIFY(usage.contains("--reverse"));
    QVERIFY(usage.contains("P 0 shows NEW"));
  }

  // The binary takes "frame" as its subcommand, followed by the same arguments RunFrameTool
  // accepts; the run is allowed 30 seconds to finish.
  void dorixtoolRunsTheCommand() {
    const std::string out = dir_.Path("tool.bmp");
    QProcess p;
    p.start(QString::fromStdString(BuildDir() + "/dorixtool"),
            {"frame", "--style", "58", "--progress", "60", QString::fromStdString(old_),
             QString::fromStdString(new_), QString::fromStdString(out)});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(Load(out), Expected(58, 60, oldBitmap_, newBitmap_));
  }
};

QTEST_MAIN(FrameToolTest)
#include "FrameToolTest.moc"
