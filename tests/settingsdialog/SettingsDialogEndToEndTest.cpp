/*
 * Checks the settings dialog end to end by running the built program as a child process on an Xvfb
 * display. Each test gets a fresh scratch folder holding a copy of the program named MyShow.scr
 * and a seeded MyShow.002 settings file. The test starts the copy with "/c" or with no arguments
 * and finds the dialog's window with xdotool. It then sends a key and checks the exit code and the
 * settings file. Window size and title colours are read back through xwininfo and an ImageMagick
 * screenshot.
 */
#include <QImage>
#include <QProcess>
#include <QtTest>

#include "support/TestSupport.h"

using dorix::test::BuildDir;
using dorix::test::Scratch;
using dorix::test::Xvfb;

// The real program, copied under a saver's name and started the way the desktop's
// screen-saver settings start it, on a virtual X server.
class SettingsDialogEndToEndTest : public QObject {
  Q_OBJECT

  Xvfb x_;
  // Replaced in init() before each test; Environment() and Start() dereference it, so they only
  // work after init() has run.
  std::unique_ptr<Scratch> dir_;

  // Runs a helper with the test's environment and returns its trimmed standard output. After 10
  // seconds it kills the helper, so a hung tool yields whatever it printed rather than stalling
  // the test.
  QString Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
      p.kill();
      p.waitForFinished();
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x_.Display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    // Points the program's configuration into the per-test scratch folder, so the user's own
    // settings are neither read nor changed.
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir_->Path("config")));
    return env;
  }

  // The id of the dialog's window once it is mapped, or empty.
  QString WaitForDialog() {
    // Polls 150 times at least 100 ms apart, so the wait is about 15 seconds plus each xdotool
    // run. Only the first id is used because the search can list several.
    for (int i = 0; i < 150; ++i) {
      const QString id =
          Tool("xdotool", {"search", "--onlyvisible", "--name", "^Setting$"}).section('\n', 0, 0);
      if (!id.isEmpty()) return id;
      QTest::qWait(100);
    }
    return {};
  }

  void Start(QProcess& saver, const QStringList& args) {
    saver.setProcessEnvironment(Environment());
    // Forwards the saver's output to the test log instead of buffering it in the QProcess.
    saver.setProcessChannelMode(QProcess::ForwardedChannels);
    saver.start(QString::fromStdString(dir_->Path("MyShow.scr")), args);
    QVERIFY(saver.waitForStarted());
  }

  void Press(const QString& window, const QString& keys) {
    Tool("xdotool", {"windowfocus", window});
    // Lets focus settle before the keystroke; sent straight away, the key could reach no window or
    // the wrong one.
    QTest::qWait(200);
    Tool("xdotool", {"key", keys});
  }

 private slots:
  // One X server serves all tests; if it fails to start, the whole case stops with its error text.
  void initTestCase() { QVERIFY2(x_.Start(800, 600), qPrintable(x_.Error())); }

  void init() {
    dir_ = std::make_unique<Scratch>();
    QVERIFY(QFile::copy(QString::fromStdString(BuildDir() + "/dorixsaver"),
                        QString::fromStdString(dir_->Path("MyShow.scr"))));
    // The no-arguments test compares the file byte for byte against this exact text.
    dir_->Write("MyShow.002", "[Set]\nImageInterval=7\nAuthor=Jane Example\n[Caption]\nPosition=3\n");
  }

  void configureOpensTheDialogAndOkStores() {
    QProcess saver;
    Start(saver, {"/c"});
    const QString window = WaitForDialog();
    QVERIFY2(!window.isEmpty(), "the settings dialog did not appear");

    const QString info = Tool("xwininfo", {"-id", window});
    // Takes the text after "Width:" up to the line end; for example, "  Width: 412" gives 412. A
    // missing field gives 0, so the check fails and prints the whole xwininfo output.
    const int width = info.section("Width:", 1).section('\n', 0, 0).trimmed().toInt();
    const int height = info.section("Height:", 1).section('\n', 0, 0).trimmed().toInt();
    QVERIFY2(width >= 412 && height >= 304, qPrintable(info));

    // The title band: the saver's name in yellow on black.
    const QString shot = QString::fromStdString(dir_->Path("dialog.png"));
    Tool("import", {"-window", "root", shot});
    const QImage image(shot);
    QVERIFY(!image.isNull());
    int yellow = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Counts pixels with red and green above 200 and blue below 80, which means yellow. More
        // than 30 such pixels shows the title band was drawn.
        yellow += c.red() > 200 && c.green() > 200 && c.blue() < 80 ? 1 : 0;
      }
    QVERIFY2(yellow > 30, qPrintable(QString::number(yellow)));

    // After the key press the saver must exit cleanly and the file must keep ImageInterval=7 while
    // gaining EffectSpeed=3 and ForceHide=0.
    Press(window, "alt+o");
    QVERIFY(saver.waitForFinished(10000));
    QCOMPARE(saver.exitCode(), 0);
    const QByteArray file = dir_->Read("MyShow.002");
    QVERIFY2(file.contains("ImageInterval=7\n") && file.contains("EffectSpeed=3\n") &&
                 file.contains("ForceHide=0\n"),
             file.constData());
  }

  void withoutArgumentsEscapeStoresNothing() {
    QProcess saver;
    Start(saver, {});
    const QString window = WaitForDialog();
    QVERIFY2(!window.isEmpty(), "the settings dialog did not appear");
    Press(window, "Escape");
    QVERIFY(saver.waitForFinished(10000));
    QCOMPARE(saver.exitCode(), 0);
    // Escape must leave the seeded file byte-identical.
    QCOMPARE(dir_->Read("MyShow.002"),
             QByteArray("[Set]\nImageInterval=7\nAuthor=Jane Example\n[Caption]\nPosition=3\n"));
  }
};

// The test process needs no GUI of its own; the dialog lives in the child program.
QTEST_GUILESS_MAIN(SettingsDialogEndToEndTest)
#include "SettingsDialogEndToEndTest.moc"
