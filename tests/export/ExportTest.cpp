// The show as a video: frames that match the transition tool, lengths that match the
// plan, repeatable files, cancelling, damaged input, the command line.
#include <signal.h>

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QtTest>
#include <atomic>
#include <cmath>

#include "PhotoFixtures.h"
#include "VideoProbe.h"
#include "export/QtShowMedia.h"
#include "export/ShowPlan.h"
#include "export/VideoExport.h"
#include "music/MusicMedia.h"
#include "support/TestSupport.h"

using namespace dorix;
using dorix::test::BuildDir;
using dorix::test::Scratch;
using dorix::test::Tone;

namespace {

// Every generated picture and every export is 320×240, so a decoded frame compares pixel for pixel
// with a picture of the same size.
constexpr int kW = 320, kH = 240;

// Smooth pictures (what photos mostly are) with a few hard edges.
QImage Gradient(int seed) {
  // Seed 0 gives one gradient with a yellow ellipse centred at x 106; any other seed gives another
  // gradient with a dark blue ellipse 80 pixels further right, at x 186.
  QImage image(kW, kH, QImage::Format_RGB32);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      image.setPixel(x, y,
                     seed == 0 ? qRgb(40 + x * 180 / kW, 60, 220 - y * 160 / kH)
                               : qRgb(230 - y * 150 / kH, 200 - x * 100 / kW, 30 + x * 60 / kW));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(seed == 0 ? Qt::yellow : Qt::darkBlue);
  p.drawEllipse(QPoint(kW / 3 + seed * 80, kH / 2), 40, 30);
  return image;
}

// A project of the given lines under [Set], with every effect but the given ones off.
struct Project {
  // These are the defaults under [Set]. Tests that need other values put their own lines in front,
  // relying on the first occurrence of a key winning.
  QStringList set = {"RandomImage=0", "EffectSpeed=3", "ImageInterval=1"};
  QStringList caption = {"Position=0"};
  QStringList pictures;
  QStringList music;
  // Only effect 11 stays on by default, which is the style the frame tool is asked to draw in the
  // transition test.
  QList<int> effects = {11};

  std::string WriteTo(const Scratch& dir, const std::string& name = "show.dor") const {
    QStringList lines = {"[Set]"};
    lines += set;
    lines += "[Caption]";
    lines += caption;
    lines += "[Pictures]";
    for (const QString& p : pictures) lines += p + "=1";
    lines += "[Music]";
    for (const QString& m : music) lines += m + "=1";
    lines += "[Transitions]";
    // For every n from 1 to 127 that is not listed in effects, key 3·n is written as 0. With the
    // default list, key 33 is therefore the only one of these left out.
    for (int n = 1; n <= 127; ++n)
      if (!effects.contains(n)) lines += QString::number(3 * n) + "=0";
    // The trailing newline terminates the last line of the file.
    return dir.Write(name, lines.join('\n').toUtf8() + '\n');
  }
};

// The cancel flag is local and never set, so this helper's exports can only finish or fail. Length
// and seed default to an empty length and 1.
ExportResult Export(const std::string& project, const std::string& out, ExportLength length = {},
                    uint64_t seed = 1, const ExportProgressFn& progress = {}) {
  ExportJob job;
  job.project = project;
  job.output = out;
  job.width = kW;
  job.height = kH;
  job.length = length;
  job.seed = seed;
  std::atomic<bool> cancel{false};
  return ExportVideo(job, progress, cancel);
}

// The command-line tool is looked for in the build directory; both the frame check and the
// command-line tests run it.
QString Tool() {
  return QString::fromStdString(BuildDir() + "/dorixtool");
}

}  // namespace

class ExportTest : public QObject {
  Q_OBJECT

 private:
  // A single scratch directory serves the whole class. a.bmp and b.bmp are written once in
  // initTestCase, and later tests add files alongside them, which is why each test writes its
  // project under its own name.
  Scratch dir_;
  std::string a_, b_;

 private slots:
  void initTestCase() {
    QVERIFY(Gradient(0).save(QString::fromStdString(dir_.Path("a.bmp")), "BMP"));
    QVERIFY(Gradient(1).save(QString::fromStdString(dir_.Path("b.bmp")), "BMP"));
    a_ = dir_.Path("a.bmp");
    b_ = dir_.Path("b.bmp");
  }

  // The second slide's transition, halfway, as the transition tool draws it. The
  // tolerance: H.264 at CRF 20 with 4:2:0 chroma loses about 2 levels a channel on
  // average on these pictures (the sharp wipe edge and the circle's rim most); 3
  // levels leaves room for that while the frame one step (4 %) later already differs
  // by more than 4, as the last check shows.
  void middleOfATransitionMatchesTheFrameTool() {
    Project project;
    project.pictures = {"a.bmp", "b.bmp"};
    const std::string out = dir_.Path("middle.mp4");
    const ExportResult r = Export(project.WriteTo(dir_), out);
    QCOMPARE(r.status, ExportResult::Done);
    QCOMPARE(r.slides, 2);

    SaverContext ctx;
    LoadProjectFile(ctx, dir_.Path("show.dor"));
    // The plan for two slides at 30 fps supplies the slide start, the transition length and the
    // frame times this check relies on.
    const ShowPlan plan = PlanShow(ctx.Setting, {}, 2, 30);
    const double start = static_cast<double>(plan.SlideStartMs(1));
    // The first video frame once the transition is half way through.
    const int j = static_cast<int>(std::ceil((start + plan.transitionMs / 2.0) * plan.fps / 1000.0));
    // k counts the whole delays elapsed since the slide started, and by then k + 1 steps have been
    // drawn. For example, 500 ms with a 40 ms delay gives k = 12 and a progress of 4 × 13 = 52,
    // capped at 100.
    const int k = static_cast<int>(std::floor((plan.FrameTimeMs(j) - start) / plan.delayMs));
    const int progress = std::min(100, plan.step * (k + 1));
    // If the chosen frame were near either end, the comparison with the frame one step later would
    // not prove anything.
    QVERIFY2(progress > 30 && progress < 70, qPrintable(QString::number(progress)));

    // Every call overwrites tool.png. A nonzero exit code gives a null image instead of a stale
    // file.
    auto toolFrame = [&](int p) {
      const QString png = QString::fromStdString(dir_.Path("tool.png"));
      const int code =
          QProcess::execute(Tool(), {"frame", "--style", "11", "--progress", QString::number(p), "--step",
                                     "4", QString::fromStdString(a_), QString::fromStdString(b_), png});
      return code == 0 ? QImage(png) : QImage();
    };
    const QImage video = DecodeVideoFrame(QString::fromStdString(out), j);
    QVERIFY(!video.isNull());
    const double error = MeanAbsoluteError(video, toolFrame(progress));
    QVERIFY2(error < 3.0, qPrintable(QString::number(error)));
    const double off = MeanAbsoluteError(video, toolFrame(progress + 4));
    qInfo("progress %d: mean absolute error %.2f; a step later %.2f", progress, error, off);
    // The frame one step later must differ by more than the tolerance allows, so the threshold
    // really tells neighbouring frames apart.
    QVERIFY2(off > 3.0, qPrintable(QString::number(off)));
  }

  // The rows cover three containers with their codec pairs, two speeds, a fixed length in seconds,
  // and an interval of 0.
  void videoAndSoundLastAsPlanned_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("codecs");
    QTest::addColumn<QStringList>("set");
    QTest::addColumn<double>("seconds");
    QTest::newRow("mp4, every picture") << "len.mp4"
                                        << "h264 aac" << QStringList{"EffectSpeed=1"} << 0.0;
    QTest::newRow("mkv, slowest speed") << "len.mkv"
                                        << "h264 aac" << QStringList{"EffectSpeed=5"} << 0.0;
    QTest::newRow("webm, 2.5 seconds") << "len.webm"
                                       << "vp9 opus" << QStringList{"EffectSpeed=2"} << 2.5;
    QTest::newRow("interval 0 holds the first") << "still.mp4"
                                                << "h264 aac" << QStringList{"ImageInterval=0"} << 0.0;
  }
  void videoAndSoundLastAsPlanned() {
    QFETCH(QString, file);
    QFETCH(QString, codecs);
    QFETCH(QStringList, set);
    QFETCH(double, seconds);
    Project project;
    project.set = set + project.set;  // the first of a key wins
    project.pictures = {"a.bmp", "b.bmp"};
    project.music = {"tone.wav"};  // a second: joined to itself until the video ends
    dir_.Write("tone.wav", Tone(1.0));
    const std::string projectFile = project.WriteTo(dir_, "len.dor");
    // A seconds value of 0 in the data means the video runs until every picture has been shown;
    // any positive value asks for that many seconds.
    const ExportLength length = seconds > 0 ? ExportLength{ExportLength::Seconds, seconds}
                                            : ExportLength{ExportLength::EveryPicture, 0};
    const std::string out = dir_.Path(file.toStdString());
    const ExportResult r = Export(projectFile, out, length);
    QCOMPARE(r.status, ExportResult::Done);

    SaverContext ctx;
    LoadProjectFile(ctx, projectFile);
    const ShowPlan plan = PlanShow(ctx.Setting, length, 2, 30);
    const VideoInfo info = ProbeVideo(QString::fromStdString(out));
    QVERIFY(info.ok);
    QCOMPARE(info.videoCodec + " " + info.audioCodec, codecs);
    QCOMPARE(info.width, kW);
    // The probed frame count, the count the export reports, and the planned count must all be
    // identical.
    QCOMPARE(info.videoFrames, plan.videoFrames);
    QCOMPARE(r.videoFrames, plan.videoFrames);
    const double planned = static_cast<double>(plan.videoFrames) / plan.fps;
    // This integer check means the video never ends before the planned length. For example, 61
    // frames at 30 fps give 2033 ms, which is at least 2000.
    QVERIFY(plan.videoFrames * 1000 / plan.fps >= plan.lengthMs);
    // Matroska counts in milliseconds and ends its last block as it sees fit; the frame
    // count above is exact all the same.
    const double slack = info.container.contains("matroska") ? 1.0 / plan.fps : 1e-3;
    QVERIFY2(std::abs(info.videoSeconds - planned) < slack,
             qPrintable(QString("%1 for %2").arg(info.videoSeconds).arg(planned)));
    // The sound is cut to the same length. MP4 trims the encoder's priming by its edit
    // list, to within a codec frame (21 ms); Matroska keeps AAC's priming frame too.
    QCOMPARE(r.audioSamples, plan.videoFrames * 48000 / 30);
    // The duration is only checked when the probe reports a non-negative one.
    if (info.audioSeconds >= 0)
      QVERIFY2(std::abs(info.audioSeconds - planned) < (info.container.contains("matroska") ? 0.05 : 0.025),
               qPrintable(QString("%1 for %2").arg(info.audioSeconds).arg(planned)));
    // Only MP4 files are expected to be laid out for fast start.
    if (file.endsWith(".mp4")) QVERIFY(info.faststart);
  }

  // Random order and reverse transitions are switched on so that the seed has choices to make. Two
  // exports with seed 7 must be byte for byte identical, and one with seed 8 must differ.
  void theSameSeedGivesTheSameFile() {
    Project project;
    project.set = {"RandomImage=1", "AllowReverseTransition=1", "EffectSpeed=1", "ImageInterval=1"};
    project.effects = {5, 22, 65, 118, 127};
    project.pictures = {"a.bmp", "b.bmp", "a2.bmp"};
    // a2.bmp is a copy of a.bmp, giving three pictures for the six slides.
    QFile::copy(QString::fromStdString(a_), QString::fromStdString(dir_.Path("a2.bmp")));
    const std::string projectFile = project.WriteTo(dir_, "seed.dor");
    const ExportLength six{ExportLength::Slides, 6};
    QCOMPARE(Export(projectFile, dir_.Path("s1.mp4"), six, 7).status, ExportResult::Done);
    QCOMPARE(Export(projectFile, dir_.Path("s2.mp4"), six, 7).status, ExportResult::Done);
    QCOMPARE(Export(projectFile, dir_.Path("s3.mp4"), six, 8).status, ExportResult::Done);
    const QByteArray first = dorix::test::ReadFile(dir_.Path("s1.mp4"));
    QVERIFY(!first.isEmpty());
    QVERIFY(first == dorix::test::ReadFile(dir_.Path("s2.mp4")));
    QVERIFY(first != dorix::test::ReadFile(dir_.Path("s3.mp4")));
  }

  void cancellingLeavesNoFileAndKeepsTheOldOne() {
    Project project;
    project.pictures = {"a.bmp", "b.bmp"};
    const std::string projectFile = project.WriteTo(dir_, "cancel.dor");
    const std::string out = dir_.Path("cancel.mp4");
    std::atomic<bool> cancel{false};
    int64_t last = 0;
    ExportJob job;
    job.project = projectFile;
    job.output = out;
    job.width = kW;
    job.height = kH;
    ExportResult r = ExportVideo(
        job,
        [&](const ExportProgress& p) {
          // last records the most recent report, so the check below shows that no frame was
          // reported after the flag was raised at frame 10.
          last = p.framesDone;
          if (p.framesDone == 10) cancel.store(true);
        },
        cancel);
    QCOMPARE(r.status, ExportResult::Cancelled);
    QCOMPARE(last, int64_t{10});
    // Neither the output nor any hidden .part file may remain after cancelling.
    QVERIFY(!QFile::exists(QString::fromStdString(out)));
    QVERIFY(QDir(QString::fromStdString(dir_.Path()))
                .entryList({"*.part"}, QDir::Hidden | QDir::Files)
                .isEmpty());

    // An existing file at the output path must survive a cancelled export untouched.
    dir_.Write("cancel.mp4", "an earlier video");
    cancel.store(false);
    r = ExportVideo(
        job, [&](const ExportProgress& p) { cancel.store(p.framesDone == 5); }, cancel);
    QCOMPARE(r.status, ExportResult::Cancelled);
    QCOMPARE(dorix::test::ReadFile(out), QByteArray("an earlier video"));
  }

  // A damaged picture is left out and reported, as are music files that are missing
  // or damaged; the rest makes the video.
  void hostileProjectsExportTheRest() {
    // The data is 20 bytes: JPEG start markers followed by text. The WAV below has a RIFF header
    // followed by junk.
    dir_.Write("broken.jpg", QByteArray("\xff\xd8\xff\xe0 this is no JPEG", 20));
    dir_.Write("noise.wav", QByteArray("RIFF....WAVEjunk"));
    Project project;
    project.pictures = {"a.bmp", "broken.jpg", "b.bmp"};
    project.music = {"gone.wav", "noise.wav"};
    const std::string out = dir_.Path("hostile.mp4");
    const ExportResult r = Export(project.WriteTo(dir_, "hostile.dor"), out);
    QCOMPARE(r.status, ExportResult::Done);
    // Only the two BMPs count as slides, and each skipped file has to be named in a warning.
    QCOMPARE(r.slides, 2);
    const QString warnings = QString::fromStdString([&] {
      std::string all;
      for (const auto& w : r.warnings) all += w + "\n";
      return all;
    }());
    QVERIFY2(
        warnings.contains("broken.jpg") && warnings.contains("gone.wav") && warnings.contains("noise.wav"),
        qPrintable(warnings));
    // The last frame shows the last good picture.
    const VideoInfo info = ProbeVideo(QString::fromStdString(out));
    QCOMPARE(info.audioCodec, QString("aac"));
    const QImage last = DecodeVideoFrame(QString::fromStdString(out), info.videoFrames - 1);
    // The last frame has to look like b.bmp, which is Gradient(1).
    QVERIFY(MeanAbsoluteError(last, Gradient(1)) < 4.0);
  }

  // A picture smaller than the frame sits on bars of the background colour, whatever
  // the colour: pure blue (0x00BBGGRR) stays blue, the green picture green.
  void barsAroundASmallPictureHaveTheBackgroundColour() {
    // If the 160×100 picture is centred in the 320×240 frame, it covers x 80 to 239 and y 70 to
    // 169. All six probe points then lie on the bars, and the centre lies on the picture.
    QImage small(160, 100, QImage::Format_RGB32);
    small.fill(Qt::green);
    QVERIFY(small.save(QString::fromStdString(dir_.Path("small.bmp")), "BMP"));
    Project project;
    project.set = QStringList{"BackgroundColor=16711680", "StetchImage=0"} + project.set;
    project.pictures = {"small.bmp"};
    const std::string out = dir_.Path("bars.mp4");
    QCOMPARE(Export(project.WriteTo(dir_, "bars.dor"), out).status, ExportResult::Done);
    const VideoInfo info = ProbeVideo(QString::fromStdString(out));
    const QImage last = DecodeVideoFrame(QString::fromStdString(out), info.videoFrames - 1);
    QVERIFY(!last.isNull());
    // Each channel may be off by less than 12 levels, to allow for encoder losses.
    const auto near = [](QColor got, QColor want) {
      return std::abs(got.red() - want.red()) < 12 && std::abs(got.green() - want.green()) < 12 &&
             std::abs(got.blue() - want.blue()) < 12;
    };
    for (const QPoint at : {QPoint(4, 4), QPoint(kW - 5, 4), QPoint(4, kH - 5), QPoint(kW - 5, kH - 5),
                            QPoint(kW / 2, 20), QPoint(40, kH / 2)})
      QVERIFY2(near(last.pixelColor(at), Qt::blue),
               qPrintable(QString("%1,%2: %3").arg(at.x()).arg(at.y()).arg(last.pixelColor(at).name())));
    QVERIFY2(near(last.pixelColor(kW / 2, kH / 2), Qt::green),
             qPrintable(last.pixelColor(kW / 2, kH / 2).name()));
  }

  // Today's kinds go into the video as into the show: a PNG's clear half in the show's
  // background colour, a HEIC cut short left out and named.
  void todaysPictureKinds() {
    // The left half is fully transparent and the right half is opaque red.
    QImage half(kW, kH, QImage::Format_RGBA8888);
    half.fill(QColor(255, 0, 0));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW / 2; ++x) half.setPixelColor(x, y, QColor(0, 0, 0, 0));
    dir_.Write("half.png", test::MakePng(half, {.alpha = true}));
    const QByteArray heic = test::MakeHeif(Gradient(0));
    // Only the first half of a valid HEIF file is written.
    dir_.Write("cut.heic", heic.left(heic.size() / 2));
    Project project;
    project.set += "BackgroundColor=16711680";  // 0x00BBGGRR: blue
    project.pictures = {"cut.heic", "half.png"};
    const std::string out = dir_.Path("kinds.mp4");
    const ExportResult r = Export(project.WriteTo(dir_, "kinds.dor"), out);
    QCOMPARE(r.status, ExportResult::Done);
    // Only the PNG becomes a slide, and the first warning names the truncated HEIC.
    QCOMPARE(r.slides, 1);
    QVERIFY(!r.warnings.empty() && QString::fromStdString(r.warnings[0]).contains("cut.heic"));
    const QImage last = DecodeVideoFrame(QString::fromStdString(out),
                                         ProbeVideo(QString::fromStdString(out)).videoFrames - 1);
    QVERIFY(!last.isNull());
    const QColor left = last.pixelColor(kW / 4, kH / 2), right = last.pixelColor(kW * 3 / 4, kH / 2);
    // The transparent left half shows the blue background and the right half stays red.
    QVERIFY2(left.blue() > 200 && left.red() < 50, qPrintable(left.name()));
    QVERIFY2(right.red() > 200 && right.blue() < 50, qPrintable(right.name()));
  }

  void commandLineErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Rows that expect exit code 1 are refused for reasons of project or output, while code 2
    // marks bad arguments such as the odd width of 321.
    QTest::newRow("no pictures") << QStringList{"empty.dor", "x.mp4"} << 1 << "has no pictures";
    QTest::newRow("unwritable output")
        << QStringList{"cli.dor", "no/such/folder/x.mp4"} << 1 << "cannot write";
    QTest::newRow("unknown kind") << QStringList{"cli.dor", "x.avi"} << 1 << "use .mp4, .mkv or .webm";
    QTest::newRow("missing project") << QStringList{"nothing.dor", "x.mp4"} << 1 << "cannot read the project";
    QTest::newRow("odd size") << QStringList{"cli.dor", "x.mp4", "--size", "321x240"} << 2
                              << "bad value for --size";
    QTest::newRow("both lengths") << QStringList{"cli.dor", "x.mp4", "--slides", "2", "--seconds", "3"} << 2
                                  << "not both";
  }
  void commandLineErrors() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    Project cli;
    cli.pictures = {"a.bmp"};
    cli.WriteTo(dir_, "cli.dor");
    // A default Project has no pictures, which gives the no-pictures row its project.
    Project().WriteTo(dir_, "empty.dor");
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir_.Path()));
    // The process runs in the scratch directory, so the relative project and output paths resolve
    // there.
    p.start(Tool(), QStringList{"export"} + args);
    QVERIFY(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), code);
    QVERIFY2(err.contains(message), qPrintable(err));
    // No row may leave an x.mp4 behind.
    QVERIFY(!QFile::exists(QString::fromStdString(dir_.Path("x.mp4"))));
  }

  void commandLineShowsProgressAndStopsOnCtrlC() {
    Project project;
    project.pictures = {"a.bmp", "b.bmp"};
    project.WriteTo(dir_, "long.dor");
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir_.Path()));
    // 600 seconds at 30 fps make the 18000 frames that the progress line is checked for.
    p.start(Tool(), {"export", "long.dor", "long.mp4", "--size", "320x240", "--seconds", "600"});
    QVERIFY(p.waitForStarted());
    QString err;
    // Standard error keeps accumulating until a progress line with "left" appears, for up to 30
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromUtf8(p.readAllStandardError())).contains("left"), 30000);
    QVERIFY2(err.contains(QRegularExpression(R"(\d+/18000 frames)")), qPrintable(err));
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 130);
    QVERIFY(!QFile::exists(QString::fromStdString(dir_.Path("long.mp4"))));
    // Stopping the export must also remove the hidden part file next to the output.
    QVERIFY(!QFile::exists(QString::fromStdString(dir_.Path(".long.mp4.part"))));
  }
};

int main(int argc, char** argv) {
  // QGuiApplication is enough here, since these tests only draw into images and create no widgets.
  QGuiApplication app(argc, argv);
  ExportTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ExportTest.moc"
