/*
 * Runs the built builder as a child process on a virtual X server and drives it only from outside,
 * with xdotool keys and typing, xwininfo, and screenshots taken by import. Each step waits for a
 * window title to appear or vanish before the next, so adding pictures, previewing, ending the
 * preview and exiting must happen in that order. Environment dereferences dir_, which is created
 * only inside the test slot, so no tool may be run before that. The outcome is judged by a
 * screenshot's share of non-black pixels and by the project file the builder writes into the
 * scratch folder on exit.
 */
#include <QImage>
#include <QProcess>
#include <QtTest>

#include "support/TestSupport.h"

using dorix::test::BuildDir;
using dorix::test::ReadFile;
using dorix::test::RunTool;
using dorix::test::Scratch;
using dorix::test::Xvfb;

// The real program started as the builder on a virtual X server, used as a person
// would: pictures added through the file dialog, the show previewed full screen and
// ended with a key, the project saved on the way out.
class BuilderEndToEndTest : public QObject {
  Q_OBJECT

  Xvfb x_;
  // Created at the start of the test slot, not in initTestCase.
  std::unique_ptr<Scratch> dir_;

  QString Tool(const QString& program, const QStringList& args) {
    return RunTool(Environment(), program, args);
  }

  // Points the child at the virtual display and the xcb platform, selects SDL's dummy audio
  // driver, and puts the config home inside the scratch folder.
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x_.Display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir_->Path("config")));
    return env;
  }

  QString WaitForWindow(const QString& name) { return dorix::test::WaitForWindow(Environment(), name); }
  // Polls up to 100 times at 100 ms, about ten seconds, and returns true as soon as no visible
  // window matches the title.
  bool WaitUntilGone(const QString& name) {
    for (int i = 0; i < 100; ++i) {
      if (Tool("xdotool", {"search", "--onlyvisible", "--name", name}).isEmpty()) return true;
      QTest::qWait(100);
    }
    return false;
  }

  // Focus and keys apart: a key that closes a window in a chained call loses its
  // release, leaving the key held in the X server.
  void Keys(const QString& window, const QStringList& keys) {
    Tool("xdotool", {"windowfocus", "--sync", window});
    Tool("xdotool", QStringList{"key", "--delay", "50"} + keys);
  }

  // Screenshot of the whole screen, kept in the scratch folder.
  QImage Shot(const QString& name, const QString& window = "root") {
    // import writes the image to this path, and it is then loaded; a failed capture yields a null
    // QImage.
    const QString path = QString::fromStdString(dir_->Path(name.toStdString()));
    Tool("import", {"-window", window, path});
    return QImage(path);
  }

  // Samples every fourth pixel each way and counts those with gray above 24. At 1024x768 that is
  // 256 by 192, or 49152 samples.
  static double ShareNotBlack(const QImage& image) {
    qint64 lit = 0;
    for (int y = 0; y < image.height(); y += 4)
      for (int x = 0; x < image.width(); x += 4) lit += qGray(image.pixel(x, y)) > 24 ? 1 : 0;
    return double(lit) / ((image.width() / 4) * (image.height() / 4));
  }

 private slots:
  // The preview is judged on a 1024 by 768 screen.
  void initTestCase() { QVERIFY2(x_.Start(1024, 768), qPrintable(x_.Error())); }

  void addPreviewEndPreviewAndSave() {
    dir_ = std::make_unique<Scratch>();
    const std::string build = BuildDir() + "/";
    // The program and its data files are copied together, so the builder runs from the scratch
    // folder and dorixsaver.002 is later read from the same place.
    QVERIFY(QFile::copy(QString::fromStdString(build + "dorixsaver"),
                        QString::fromStdString(dir_->Path("dorixsaver"))));
    for (const char* f : {"DorixSaver.001", "DorixSaver.003", "t1.jpg", "t2.jpg"})
      dir_->Write(f, ReadFile(build + f));
    const std::string sunset = dir_->Write("Sunset.jpg", ReadFile(build + "demo/Sunset.jpg"));
    const std::string lagoon = dir_->Write("Lagoon.jpg", ReadFile(build + "demo/Lagoon.jpg"));

    QProcess builder;
    builder.setProcessEnvironment(Environment());
    builder.setProcessChannelMode(QProcess::ForwardedChannels);
    builder.start(QString::fromStdString(dir_->Path("dorixsaver")), {});
    QVERIFY(builder.waitForStarted());
    const QString window = WaitForWindow("^Mavro Screen Saver Builder$");
    QVERIFY2(!window.isEmpty(), "the builder did not appear");
    const QString info = Tool("xwininfo", {"-id", window});
    // The Width line of xwininfo's output is parsed and must be at least 538 pixels.
    QVERIFY2(info.section("Width:", 1).section('\n', 0, 0).trimmed().toInt() >= 538, qPrintable(info));

    // "Add" by its letter.
    Keys(window, {"alt+a"});
    const QString dialog = WaitForWindow("^Open$");
    QVERIFY2(!dialog.isEmpty(), "the picture dialog did not appear");
    // Two quoted paths separated by a space select both files at once in the Open dialog.
    Tool("xdotool",
         {"type", "--delay", "10",
          QString("\"%1\" \"%2\"").arg(QString::fromStdString(sunset), QString::fromStdString(lagoon))});
    Keys(dialog, {"Return"});
    QVERIFY(WaitUntilGone("^Open$"));
    // Gives the window time to redraw the added pictures before the shot.
    QTest::qWait(500);
    const QImage withPictures = Shot("builder.png", window);
    QVERIFY(!withPictures.isNull());

    Keys(window, {"F2"});
    const QString show = WaitForWindow("^Screen Show$");
    QVERIFY2(!show.isEmpty(), "the full-screen preview did not appear");
    // The show gets 1.5 s to paint; more than half of the sampled pixels must then be non-black.
    QTest::qWait(1500);
    const QImage screen = Shot("preview.png");
    QVERIFY2(ShareNotBlack(screen) > 0.5, qPrintable(QString::number(ShareNotBlack(screen))));

    // Space must end only the preview; the builder window and process must remain.
    Keys(show, {"space"});
    QVERIFY2(WaitUntilGone("^Screen Show$"), "the preview did not end");
    QVERIFY2(!WaitForWindow("^Mavro Screen Saver Builder$").isEmpty(), "the builder went with the preview");
    QCOMPARE(builder.state(), QProcess::Running);

    // Exit must finish with code 0 within 10 s. The saved project must list both pictures,
    // checked, in the order they were added.
    Keys(window, {"alt+x"});
    QVERIFY(builder.waitForFinished(10000));
    QCOMPARE(builder.exitCode(), 0);
    const QByteArray saved = dir_->Read("dorixsaver.002");
    QVERIFY2(saved.contains(QByteArray::fromStdString("[Pictures]\n" + sunset + "=1\n" + lagoon + "=1\n")),
             saved.constData());
  }
};

// The test process itself shows nothing; all windows belong to the child on the virtual server.
QTEST_GUILESS_MAIN(BuilderEndToEndTest)
#include "BuilderEndToEndTest.moc"
