#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "support/TestSupport.h"

using dorix::test::BuildDir;
using dorix::test::Scratch;
using dorix::test::Xvfb;

// The show on two monitors: one wide virtual screen split in two with RandR, the show
// on the left (primary) one and a black cover on the right one.
class MultiMonitorTest : public QObject {
  Q_OBJECT

  Xvfb x_;
  QProcessEnvironment env_;

  QString Run(const QString& program, const QStringList& args, int* code = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start(program, args);
    if (!p.waitForFinished(10000)) p.kill();
    if (code) *code = p.exitCode();
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
  }

  // The saver Show with one red picture and the given exit rules.
  QString MakeSaver(const Scratch& dir, const QByteArray& exitRules) {
    const QString exe = QString::fromStdString(dir.Path("Show"));
    QFile::copy(QString::fromStdString(BuildDir() + "/dorixsaver"), exe);
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(QString::fromStdString(dir.Path("red.bmp")));
    dir.Write("Show.002", "[Set]\nImageInterval=60\n" + exitRules + "[Pictures]\n" +
                              QByteArray::fromStdString(dir.Path("red.bmp")) + "=1\n");
    return exe;
  }

  // The id of the window whose geometry xwininfo gives as geometry, or empty.
  QString WindowAt(const QString& geometry) {
    const QStringList lines = Run("xwininfo", {"-root", "-children"}).split('\n');
    for (const QString& line : lines)
      if (line.contains(" " + geometry + " ")) return line.trimmed().section(' ', 0, 0);
    return {};
  }

  bool WaitForWindowAt(const QString& geometry, QString* id) {
    for (int i = 0; i < 100; ++i) {
      *id = WindowAt(geometry);
      if (!id->isEmpty()) return true;
      QTest::qWait(100);
    }
    return false;
  }

  // Starts the show with the given exit rules and waits until the show window (left)
  // and its cover (right) are up; false when they do not come.
  bool StartShow(QProcess& show, const Scratch& dir, const QByteArray& exitRules, QString* form,
                 QString* cover) {
    show.setProcessEnvironment(env_);
    show.start(MakeSaver(dir, exitRules), {"/s"});
    const bool up = WaitForWindowAt("640x480+0+0", form) && WaitForWindowAt("640x480+640+0", cover);
    QTest::qWait(500);  // let it take the keyboard
    return up && show.state() == QProcess::Running;
  }

 private slots:
  void initTestCase() {
    QVERIFY2(x_.Start(1280, 480), qPrintable(x_.Error()));
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DISPLAY", x_.Display());
    env_.insert("QT_QPA_PLATFORM", "xcb");
    env_.insert("SDL_AUDIODRIVER", "dummy");
    env_.remove("XSCREENSAVER_WINDOW");
    int code = -1;
    const QString monitors = Run(SPLIT_MONITORS, {}, &code);
    QVERIFY2(code == 0, qPrintable(monitors));
    QCOMPARE(monitors, QString("640x480+0+0 primary\n640x480+640+0"));
  }

  void inputOverTheSecondScreenFollowsTheExitRules_data() {
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QStringList>("input");  // xdotool commands
    // Apart in time, so that the toolkit's motion compression cannot fold them into fewer
    // moves than the exit rule counts.
    QStringList moves;
    for (int i = 0; i < 9; ++i)
      moves << "mousemove" << QString::number(700 + 20 * i) << QString::number(100 + 20 * i) << "sleep"
            << "0.1";
    QTest::newRow("mouse moves") << QByteArray("MouseMove=1\nMousePress=0\nKeyboardPress=0\n") << moves;
    QTest::newRow("a click") << QByteArray("MouseMove=0\nMousePress=1\nKeyboardPress=0\n")
                             << QStringList{"mousemove", "900", "300", "click", "1"};
  }
  void inputOverTheSecondScreenFollowsTheExitRules() {
    QFETCH(QByteArray, rules);
    QFETCH(QStringList, input);
    Scratch dir;
    QProcess show;
    QString form, cover;
    QVERIFY(StartShow(show, dir, rules, &form, &cover));
    Run("xdotool", input);
    QVERIFY2(show.waitForFinished(5000), "the show did not end");
    QCOMPARE(show.exitCode(), 0);
  }

  // A click on the cover leaves the keyboard with the show: the next key ends it.
  void aClickOnTheSecondScreenKeepsTheKeyboardWithTheShow() {
    Scratch dir;
    QProcess show;
    QString form, cover;
    QVERIFY(StartShow(show, dir, "MouseMove=0\nMousePress=0\nKeyboardPress=1\n", &form, &cover));
    Run("xdotool", {"mousemove", "900", "300", "click", "1"});
    QTest::qWait(300);
    QVERIFY(show.state() == QProcess::Running);  // clicks do not end this show
    QCOMPARE(Run("xdotool", {"getwindowfocus"}).toULongLong(), form.toULongLong(nullptr, 16));
    Run("xdotool", {"key", "space"});
    QVERIFY2(show.waitForFinished(5000), "the key did not reach the show");
  }

  // Neither the show nor its cover asks for a task-bar button.
  void noTaskbarEntries() {
    Scratch dir;
    QProcess show;
    QString form, cover;
    QVERIFY(StartShow(show, dir, "KeyboardPress=1\n", &form, &cover));
    for (const QString& id : {form, cover}) {
      const QString state = Run("xprop", {"-id", id, "_NET_WM_STATE"});
      QVERIFY2(state.contains("_NET_WM_STATE_SKIP_TASKBAR"), qPrintable(id + ": " + state));
    }
    show.terminate();
    QVERIFY(show.waitForFinished(5000));
  }
};

QTEST_GUILESS_MAIN(MultiMonitorTest)
#include "MultiMonitorTest.moc"
