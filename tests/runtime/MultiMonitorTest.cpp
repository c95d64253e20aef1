#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "support/TestSupport.h"

using dorix::test::BuildDir;
using dorix::test::Scratch;
using dorix::test::ScreenPng;
using dorix::test::Xvfb;

namespace {

// The pictures of the shows below, in list order.
const QList<QColor> kColors = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

// Which picture colour a screenshot pixel is (transitions and the background are none).
int ColorIndex(QColor c) {
  for (int i = 0; i < kColors.size(); ++i) {
    const QColor k = kColors[i];
    if (std::abs(c.red() - k.red()) < 24 && std::abs(c.green() - k.green()) < 24 &&
        std::abs(c.blue() - k.blue()) < 24)
      return i;
  }
  return -1;
}

}  // namespace

// The show on several monitors: one wide virtual screen split with RandR into monitors
// 640 pixels wide side by side, the left one primary. Without [Set] EveryMonitor the
// show is on the primary monitor and the others are covered; with it every monitor
// runs a show of its own. Monitors come and go while a show runs.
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

  // count monitors of 640 x 480 from the left edge: plugs monitors in or takes them away.
  bool Monitors(int count) {
    int code = -1;
    const QString got = Run(SPLIT_MONITORS, {QString::number(count), "640"}, &code);
    return code == 0 && got.count('\n') + 1 == count;
  }

  // The saver Show with the given settings lines under [Set] and the pictures, one
  // red picture when none are given.
  QString MakeSaver(const Scratch& dir, const QByteArray& set, const QList<QColor>& colors = {Qt::red},
                    QSize size = {200, 150}) {
    const QString exe = QString::fromStdString(dir.Path("Show"));
    QFile::copy(QString::fromStdString(BuildDir() + "/dorixsaver"), exe);
    QByteArray pictures;
    for (int i = 0; i < colors.size(); ++i) {
      QImage image(size, QImage::Format_RGB32);
      image.fill(colors[i]);
      const std::string name = "picture" + std::to_string(i) + ".bmp";
      image.save(QString::fromStdString(dir.Path(name)));
      pictures += QByteArray::fromStdString(dir.Path(name)) + "=1\n";
    }
    dir.Write("Show.002", "[Set]\n" + set + "[Pictures]\n" + pictures);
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

  bool WaitUntilNoWindowAt(const QString& geometry) {
    for (int i = 0; i < 100; ++i) {
      if (WindowAt(geometry).isEmpty()) return true;
      QTest::qWait(100);
    }
    return false;
  }

  static QString MonitorGeometry(int k) { return QString("640x480+%1+0").arg(640 * k); }

  // Starts the show and waits until a window covers each of the monitors; false when
  // they do not come. windows receives their ids, left to right.
  bool StartShow(QProcess& show, const QString& exe, int monitors, QStringList* windows,
                 const QProcessEnvironment& env = {}) {
    show.setProcessEnvironment(env.isEmpty() ? env_ : env);
    show.start(exe, {"/s"});
    windows->clear();
    for (int k = 0; k < monitors; ++k) {
      QString id;
      if (!WaitForWindowAt(MonitorGeometry(k), &id)) return false;
    }
    // A window is made at the first monitor's place before it moves to its own: the
    // ids count once each window stays where it is, one to a monitor.
    QStringList before;
    for (int i = 0; i < 50; ++i) {
      QTest::qWait(200);
      QStringList now;
      for (int k = 0; k < monitors; ++k) now << WindowAt(MonitorGeometry(k));
      if (now == before && QSet<QString>(now.begin(), now.end()).size() == monitors && !now.contains("")) {
        *windows = now;
        break;
      }
      before = now;
    }
    if (windows->size() != monitors) return false;
    QTest::qWait(500);  // let it take the keyboard
    return show.state() == QProcess::Running;
  }

  QImage Shot() { return QImage::fromData(ScreenPng(env_), "PNG"); }

  // The picture at the centre of each of the first count monitors, in one screenshot.
  QList<int> Centres(int count) {
    const QImage shot = Shot();
    QList<int> at;
    for (int k = 0; k < count; ++k)
      at << (shot.isNull() ? -1 : ColorIndex(shot.pixelColor(640 * k + 320, 240)));
    return at;
  }

  // Focus and key apart: a key typed in the same xdotool call as the focus loses its
  // release when the show closes on the press, and the key held down would repeat into
  // the next test's show.
  void EndWithAKey(QProcess& show, const QString& window) {
    Run("xdotool", {"windowfocus", "--sync", window});
    Run("xdotool", {"key", "space"});
    if (!show.waitForFinished(5000)) {
      show.kill();
      show.waitForFinished(2000);
    }
  }

 private slots:
  void initTestCase() {
    QVERIFY2(x_.Start(1920, 480), qPrintable(x_.Error()));
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DISPLAY", x_.Display());
    env_.insert("QT_QPA_PLATFORM", "xcb");
    env_.insert("SDL_AUDIODRIVER", "dummy");
    env_.remove("XSCREENSAVER_WINDOW");
    env_.remove("QT_SCREEN_SCALE_FACTORS");
    env_.remove("QT_SCALE_FACTOR");
    int code = -1;
    const QString monitors = Run(SPLIT_MONITORS, {"2", "640"}, &code);
    QVERIFY2(code == 0, qPrintable(monitors));
    QCOMPARE(monitors, QString("640x480+0+0 primary\n640x480+640+0"));
  }

  // Every test starts from two monitors.
  void cleanup() { QVERIFY(Monitors(2)); }

  void inputOverTheSecondScreenFollowsTheExitRules_data() {
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QStringList>("input");  // xdotool commands
    // Apart in time, so that the toolkit's motion compression cannot fold them into fewer
    // moves than the exit rule counts.
    QStringList moves;
    for (int i = 0; i < 9; ++i)
      moves << "mousemove" << QString::number(700 + 20 * i) << QString::number(100 + 20 * i) << "sleep"
            << "0.1";
    for (const QByteArray every : {"0", "1"}) {
      const QByteArray show = "EveryMonitor=" + every + "\n";
      const QByteArray what = every == "1" ? "every monitor, " : "covered, ";
      QTest::newRow(what + "mouse moves") << show + "MouseMove=1\nMousePress=0\nKeyboardPress=0\n" << moves;
      QTest::newRow(what + "a click") << show + "MouseMove=0\nMousePress=1\nKeyboardPress=0\n"
                                      << QStringList{"mousemove", "900", "300", "click", "1"};
    }
  }
  void inputOverTheSecondScreenFollowsTheExitRules() {
    QFETCH(QByteArray, rules);
    QFETCH(QStringList, input);
    Scratch dir;
    QProcess show;
    QStringList windows;
    QVERIFY(StartShow(show, MakeSaver(dir, "ImageInterval=60\n" + rules), 2, &windows));
    Run("xdotool", input);
    QVERIFY2(show.waitForFinished(5000), "the show did not end");
    QCOMPARE(show.exitCode(), 0);
  }

  // A click on another monitor leaves the keyboard with the show on the primary one:
  // the next key ends it.
  void aClickOnTheSecondScreenKeepsTheKeyboardWithTheShow_data() {
    QTest::addColumn<QByteArray>("every");
    QTest::newRow("covered") << QByteArray("0");
    QTest::newRow("every monitor") << QByteArray("1");
  }
  void aClickOnTheSecondScreenKeepsTheKeyboardWithTheShow() {
    QFETCH(QByteArray, every);
    Scratch dir;
    QProcess show;
    QStringList windows;
    QVERIFY(StartShow(
        show, MakeSaver(dir, "EveryMonitor=" + every + "\nMouseMove=0\nMousePress=0\nKeyboardPress=1\n"), 2,
        &windows));
    const qulonglong main = windows[0].toULongLong(nullptr, 16);
    auto focus = [&] { return Run("xdotool", {"getwindowfocus"}).toULongLong(); };
    // On a busy machine the show may take its keyboard only after its windows appear.
    QTRY_COMPARE_WITH_TIMEOUT(focus(), main, 5000);
    Run("xdotool", {"mousemove", "900", "300", "click", "1"});
    QTest::qWait(300);
    QVERIFY(show.state() == QProcess::Running);  // clicks do not end this show
    QTRY_COMPARE_WITH_TIMEOUT(focus(), main, 3000);
    Run("xdotool", {"key", "space"});
    QVERIFY2(show.waitForFinished(5000), "the key did not reach the show");
  }

  // No window of the show asks for a task-bar button.
  void noTaskbarEntries() {
    Scratch dir;
    QProcess show;
    QStringList windows;
    QVERIFY(StartShow(show, MakeSaver(dir, "EveryMonitor=1\nKeyboardPress=1\n"), 2, &windows));
    for (const QString& id : windows) {
      const QString state = Run("xprop", {"-id", id, "_NET_WM_STATE"});
      QVERIFY2(state.contains("_NET_WM_STATE_SKIP_TASKBAR"), qPrintable(id + ": " + state));
    }
    show.terminate();
    QVERIFY(show.waitForFinished(5000));
  }

  // With EveryMonitor each monitor goes through the list itself, the k-th k pictures
  // further on, so at one moment the monitors show different pictures.
  void everyMonitorShowsItsOwnPictures_data() {
    QTest::addColumn<int>("monitors");
    QTest::newRow("two monitors") << 2;
    QTest::newRow("three monitors") << 3;
  }
  void everyMonitorShowsItsOwnPictures() {
    QFETCH(int, monitors);
    QVERIFY(Monitors(monitors));
    Scratch dir;
    QProcess show;
    QStringList windows;
    const QString exe = MakeSaver(
        dir, "EveryMonitor=1\nImageInterval=1\nEffectSpeed=1\nRandomImage=0\nKeyboardPress=1\n", kColors);
    QVERIFY(StartShow(show, exe, monitors, &windows));
    QList<QList<int>> seen(monitors);  // each monitor's pictures, one entry per change
    int shots = 0, apart = 0, inStep = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 7000) {
      const QList<int> at = Centres(monitors);
      ++shots;
      bool all = true;
      for (int k = 0; k < monitors; ++k) {
        all = all && at[k] >= 0;
        if (at[k] >= 0 && (seen[k].isEmpty() || seen[k].last() != at[k])) seen[k] << at[k];
      }
      if (all && QSet<int>(at.begin(), at.end()).size() == monitors) ++apart;
      bool offset = all;
      for (int k = 1; k < monitors && offset; ++k) offset = at[k] == (at[0] + k) % kColors.size();
      inStep += offset;
      QTest::qWait(150);
    }
    for (int k = 0; k < monitors; ++k) {
      // Three pictures or more, each the one after the one before it in the list.
      QVERIFY2(seen[k].size() >= 3,
               qPrintable(QString("monitor %1 showed %2 pictures").arg(k).arg(seen[k].size())));
      for (int i = 1; i < seen[k].size(); ++i)
        QCOMPARE(seen[k][i], (seen[k][i - 1] + 1) % int(kColors.size()));
    }
    // Copies of one show would never be apart. Each monitor keeps its own clock, so on a
    // loaded machine one lags now and then and two briefly show the same picture.
    QVERIFY2(apart * 2 > shots, qPrintable(QString("%1 of %2 shots apart").arg(apart).arg(shots)));
    QVERIFY2(inStep > 0, "no shot with monitor k k pictures on");
    EndWithAKey(show, windows[0]);
    QCOMPARE(show.exitCode(), 0);
  }

  // A monitor plugged in during the show gets a show of its own (or a cover without
  // EveryMonitor), and one taken away loses it; the show goes on on the others.
  void monitorsComeAndGo_data() {
    QTest::addColumn<bool>("every");
    QTest::newRow("every monitor") << true;
    QTest::newRow("covered") << false;
  }
  void monitorsComeAndGo() {
    QFETCH(bool, every);
    Scratch dir;
    QProcess show;
    QStringList windows;
    const QByteArray set = QByteArray("EveryMonitor=") + (every ? "1" : "0") +
                           "\nImageInterval=1\nEffectSpeed=1\nRandomImage=0\nKeyboardPress=1\nMouseMove=0\n";
    QVERIFY(StartShow(show, MakeSaver(dir, set, kColors), 2, &windows));

    QVERIFY(Monitors(3));
    QString third;
    QVERIFY2(WaitForWindowAt(MonitorGeometry(2), &third), "no window came over the new monitor");
    QTRY_VERIFY_WITH_TIMEOUT((Centres(3)[2] >= 0) == every, 5000);
    if (!every) QCOMPARE(Shot().pixelColor(1600, 240), QColor(Qt::black));
    QCOMPARE(show.state(), QProcess::Running);

    QVERIFY(Monitors(2));
    QVERIFY2(WaitUntilNoWindowAt(MonitorGeometry(2)), "the window of the monitor taken away stayed");
    QCOMPARE(show.state(), QProcess::Running);
    // The others go on.
    const int before = Centres(1)[0];
    QTRY_VERIFY_WITH_TIMEOUT(Centres(1)[0] >= 0 && Centres(1)[0] != before, 5000);
    EndWithAKey(show, windows[0]);
    QCOMPARE(show.exitCode(), 0);
  }

  // Monitors of different scale factors each draw in their own device pixels: a
  // picture of one-pixel stripes, exactly the monitor's size, comes out pixel for pixel
  // on both.
  void eachMonitorDrawsInItsDevicePixels() {
    Scratch dir;
    QImage stripes(640, 480, QImage::Format_RGB32);
    for (int x = 0; x < 640; ++x)
      for (int y = 0; y < 480; ++y) stripes.setPixel(x, y, x % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    const QString exe = MakeSaver(dir, "EveryMonitor=1\nImageInterval=60\nEffectSpeed=1\nKeyboardPress=1\n");
    QVERIFY(stripes.save(QString::fromStdString(dir.Path("picture0.bmp"))));
    QProcessEnvironment env = env_;
    env.insert("QT_SCREEN_SCALE_FACTORS", "1;2");
    QProcess show;
    QStringList windows;
    QVERIFY(StartShow(show, exe, 2, &windows, env));
    auto striped = [&](int k) {
      const QImage shot = Shot();
      if (shot.isNull()) return false;
      for (int x = 640 * k + 100; x < 640 * k + 540; ++x) {
        const QColor c = shot.pixelColor(x, 240);
        const bool red = c.red() > 200 && c.blue() < 50;
        const bool blue = c.blue() > 200 && c.red() < 50;
        if (!(x % 2 ? red : blue)) return false;
      }
      return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(striped(0), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(striped(1), 5000);
    EndWithAKey(show, windows[0]);
  }
};

QTEST_GUILESS_MAIN(MultiMonitorTest)
#include "MultiMonitorTest.moc"
