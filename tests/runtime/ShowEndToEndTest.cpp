#include <QImage>
#include <QProcess>
#include <QtTest>

#include "PhotoFixtures.h"
#include "support/TestSupport.h"

using dorix::test::BuildDir;
using dorix::test::Scratch;
using dorix::test::Xvfb;

// The real program under a virtual X server, looked at through screenshots.
class ShowEndToEndTest : public QObject {
  Q_OBJECT

  Xvfb x_;
  std::unique_ptr<Scratch> dir_;
  QProcessEnvironment env_;

  // A saver named Show beside its settings, showing a red then a blue picture.
  QString MakeSaver() {
    const QString exe = QString::fromStdString(dir_->Path("Show"));
    QFile::remove(exe);
    QFile::copy(QString::fromStdString(BuildDir() + "/dorixsaver"), exe);
    QByteArray settings = "[Set]\nImageInterval=1\nEffectSpeed=1\nRandomImage=0\n[Pictures]\n";
    for (const auto& [name, color] : {std::pair{"red.bmp", Qt::red}, std::pair{"blue.bmp", Qt::blue}}) {
      QImage image(400, 300, QImage::Format_RGB32);
      image.fill(color);
      image.save(QString::fromStdString(dir_->Path(name)));
      settings += QByteArray::fromStdString(dir_->Path(name)) + "=1\n";
    }
    dir_->Write("Show.002", settings);
    return exe;
  }

  // A bare X11 window of the given size; returns its id once it is mapped.
  QString StartHost(QProcess& host, int width, int height) {
    host.setProcessEnvironment(env_);
    host.start(HOST_WINDOW, {QString::number(width), QString::number(height)});
    if (!host.waitForReadyRead(5000)) return {};
    return QString::fromLatin1(host.readLine()).trimmed();
  }

  QImage Shot(const QString& window = "root") {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start("import", {"-window", window, "png:-"});
    p.waitForFinished(10000);
    return QImage::fromData(p.readAllStandardOutput(), "PNG");
  }

  // Waits until the pixel at (x, y) of the screenshot has the colour.
  bool WaitForColor(QColor color, int x, int y, int ms, const QString& window = "root") {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      const QImage shot = Shot(window);
      if (!shot.isNull() && shot.valid(x, y)) {
        const QColor c = shot.pixelColor(x, y);
        if (std::abs(c.red() - color.red()) < 40 && std::abs(c.green() - color.green()) < 40 &&
            std::abs(c.blue() - color.blue()) < 40)
          return true;
      }
      QTest::qWait(100);
    }
    return false;
  }

 private slots:
  void initTestCase() {
    QVERIFY2(x_.Start(640, 480), qPrintable(x_.Error()));
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DISPLAY", x_.Display());
    env_.insert("QT_QPA_PLATFORM", "xcb");
    env_.insert("SDL_AUDIODRIVER", "dummy");
  }

  void init() {
    dir_ = std::make_unique<Scratch>();
    env_.insert("XDG_CONFIG_HOME", QString::fromStdString(dir_->Path("config")));
  }

  void showRunsItsPicturesAndAKeyEndsIt() {
    QProcess show;
    show.setProcessEnvironment(env_);
    show.start(MakeSaver(), {"/s"});
    QVERIFY(WaitForColor(Qt::red, 320, 240, 8000));
    QVERIFY(WaitForColor(Qt::blue, 320, 240, 8000));
    QVERIFY(WaitForColor(Qt::red, 320, 240, 8000));
    QProcess key;
    key.setProcessEnvironment(env_);
    key.start("xdotool", {"search", "--name", "Screen Show", "windowfocus", "--sync"});
    key.waitForFinished(5000);
    // Typed apart from the window: typed at it, xdotool presses the key, the show closes
    // the window and the release fails, leaving the key held down in the server and
    // repeating into the next show.
    key.start("xdotool", {"key", "space"});
    key.waitForFinished(5000);
    QVERIFY(show.waitForFinished(5000));
    QCOMPARE(show.exitCode(), 0);
  }

  // A key while the next picture is still being decoded ahead (one that takes the
  // decoder seconds) ends the process with the show, not once the decode is done.
  void aKeyEndsTheProcessWhileAPictureIsDecodedAhead() {
    const QString exe = MakeSaver();
    const std::string big =
        dir_->Write("big.png", dorix::test::MakeLargeFlatPng(11585, 11585, qRgba(40, 90, 160, 200)));
    dir_->Write("Show.002", "[Set]\nImageInterval=30\nEffectSpeed=1\nRandomImage=0\n[Pictures]\n" +
                                QByteArray::fromStdString(dir_->Path("red.bmp")) + "=1\n" +
                                QByteArray::fromStdString(big) + "=1\n");
    QProcess show;
    QProcessEnvironment env = env_;
    env.insert("DORIX_TRACE", "1");
    show.setProcessEnvironment(env);
    show.setReadChannel(QProcess::StandardError);
    show.start(exe, {"/s"});
    // The first slide's transition is over: the next picture is being decoded now.
    QByteArray trace;
    QElapsedTimer t;
    t.start();
    while (!trace.contains("slide-done#0") && t.elapsed() < 20000) {
      show.waitForReadyRead(200);
      trace += show.readAllStandardError();
    }
    QVERIFY2(trace.contains("slide-done#0"), trace.constData());
    QProcess key;
    key.setProcessEnvironment(env_);
    key.start("xdotool", {"search", "--name", "Screen Show", "windowfocus", "--sync"});
    key.waitForFinished(5000);
    key.start("xdotool", {"key", "space"});
    key.waitForFinished(5000);
    // The decode alone takes seconds; the show ends in a few milliseconds.
    QVERIFY2(show.waitForFinished(1000), "the process waits for the picture it was decoding ahead");
    QCOMPARE(show.exitCode(), 0);
  }

  // One picture of each of today's kinds, in turn; the PNG's left half is clear and
  // shows the show's background colour.
  void everyKindOfPictureReachesTheScreen() {
    const QString exe = QString::fromStdString(dir_->Path("Kinds"));
    QFile::remove(exe);
    QFile::copy(QString::fromStdString(BuildDir() + "/dorixsaver"), exe);
    const auto picture = [](QColor color, bool halfClear) {
      QImage image(400, 300, QImage::Format_RGBA8888);
      image.fill(color);
      if (halfClear)
        for (int y = 0; y < 300; ++y)
          for (int x = 0; x < 200; ++x) image.setPixelColor(x, y, QColor(0, 0, 0, 0));
      return image;
    };
    using namespace dorix::test;
    const QList<std::pair<const char*, QByteArray>> files = {
        {"red.png", MakePng(picture(Qt::red, true), {.alpha = true})},
        {"green.webp", MakeWebp(picture(Qt::green, false))},
        {"blue.heic", MakeHeif(picture(Qt::blue, false))},
        {"yellow.avif", MakeHeif(picture(Qt::yellow, false), {.avif = true})},
    };
    // The background 0x00BBGGRR: magenta.
    QByteArray settings =
        "[Set]\nImageInterval=1\nEffectSpeed=1\nRandomImage=0\nBackgroundColor=16711935\n[Pictures]\n";
    for (const auto& [name, bytes] : files)
      settings += QByteArray::fromStdString(dir_->Write(name, bytes)) + "=1\n";
    dir_->Write("Kinds.002", settings);

    QProcess show;
    show.setProcessEnvironment(env_);
    show.start(exe, {"/s"});
    // Generous waits: a loaded machine starts the program and decodes slowly.
    QVERIFY(WaitForColor(Qt::red, 440, 240, 20000));
    QVERIFY(WaitForColor(Qt::magenta, 200, 240, 2000));
    QVERIFY(WaitForColor(Qt::green, 320, 240, 20000));
    QVERIFY(WaitForColor(Qt::blue, 320, 240, 20000));
    QVERIFY(WaitForColor(Qt::yellow, 320, 240, 20000));
    show.terminate();
    QVERIFY(show.waitForFinished(5000));
  }

  void previewFillsItsHostAndEndsWithIt() {
    QProcess host;
    const QString id = StartHost(host, 200, 150);
    QVERIFY(!id.isEmpty());
    QProcess preview;
    preview.setProcessEnvironment(env_);
    preview.start(MakeSaver(), {"/p", id});
    QVERIFY(WaitForColor(Qt::red, 100, 75, 8000, id));
    QVERIFY(WaitForColor(Qt::red, 3, 3, 2000, id));  // padded to the host, so its corner is ours too
    host.closeWriteChannel();                        // the host goes away
    QVERIFY(host.waitForFinished(5000));
    QVERIFY(preview.waitForFinished(5000));
  }

  void xscreensaverWindowGetsTheShow() {
    QProcess host;
    const QString id = StartHost(host, 300, 200);
    QVERIFY(!id.isEmpty());
    QProcess show;
    QProcessEnvironment env = env_;
    env.insert("XSCREENSAVER_WINDOW", "0x" + QString::number(id.toULongLong(), 16));
    show.setProcessEnvironment(env);
    show.start(MakeSaver(), {"-root"});
    QVERIFY(WaitForColor(Qt::red, 150, 100, 8000, id));
    // Input belongs to XScreenSaver; SIGTERM ends the show cleanly.
    show.terminate();
    QVERIFY(show.waitForFinished(5000));
    QCOMPARE(show.exitStatus(), QProcess::NormalExit);
    host.closeWriteChannel();
    host.waitForFinished(5000);
  }
};

QTEST_GUILESS_MAIN(ShowEndToEndTest)
#include "ShowEndToEndTest.moc"
