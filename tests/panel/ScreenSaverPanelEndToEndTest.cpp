// The Screen Saver panel as a user opens it (dorixsaver --screen-saver) under a virtual X
// server: the chosen saver's live preview inside the monitor picture, and Preview and
// Settings... starting the saver itself, the small preview stopped meanwhile. A screenshot
// of the panel is left in the build tree (tests/ScreenSaverPanel.png).
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QtTest>

#include "idle/IdleHarness.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

using namespace dorix::test;

namespace {

bool IsRed(QColor c) {
  return c.red() > 220 && c.green() < 40 && c.blue() < 40;
}

// The monitor's bezel: a light, nearly neutral grey.
bool IsBezel(QColor c) {
  return c.red() > 120 && c.red() < 250 && std::abs(c.red() - c.blue()) < 40 &&
         std::abs(c.green() - c.blue()) < 40;
}

// The bounding box of the red pixels within the area.
QRect RedBox(const QImage& shot, const QRect& area) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (shot.valid(x, y) && IsRed(shot.pixelColor(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

class ScreenSaverPanelEndToEndTest : public QObject {
  Q_OBJECT

  Xvfb x_;
  std::unique_ptr<Scratch> dir_;
  QProcessEnvironment env_;
  QString saver_;
  QProcess panel_;
  QString window_;

  QImage Shot() { return QImage::fromData(ScreenPng(env_), "PNG"); }

  // The panel window's place on the screen.
  QRect PanelGeometry() {
    const QString info = RunTool(env_, "xwininfo", {"-id", window_});
    auto value = [&info](const char* key) {
      const int at = info.indexOf(key);
      return at < 0 ? -1 : info.mid(at + int(strlen(key))).section('\n', 0, 0).trimmed().toInt();
    };
    return QRect(value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"),
                 value("Height:"));
  }

  // How many processes run the saver's file now.
  int SaversRunning() {
    int n = 0;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
      bool number = false;
      pid.toInt(&number);
      if (number && QFile::symLinkTarget("/proc/" + pid + "/exe") == saver_) ++n;
    }
    return n;
  }

  // Waits until the monitor's screen shows the saver's red picture; its box on the screen.
  QRect WaitForPreview(int ms) {
    QElapsedTimer clock;
    clock.start();
    QRect last;
    do {
      // The same box twice: the picture's opening effect is over.
      const QRect box = RedBox(Shot(), PanelGeometry());
      if (box.width() > 100 && box == last) return box;
      last = box;
      QTest::qWait(200);
    } while (clock.elapsed() < ms);
    return {};
  }

  // Focus and keys in separate calls: a window that closes on the press would fail the
  // release of a chained call, and the key would stay held in the X server.
  void Keys(const QString& window, const QString& keys) {
    RunTool(env_, "xdotool", {"windowfocus", "--sync", window});
    RunTool(env_, "xdotool", {"key", keys});
  }

 private slots:
  void initTestCase() {
    QVERIFY2(x_.Start(800, 600), qPrintable(x_.Error()));
    dir_ = std::make_unique<Scratch>();
    env_ = QProcessEnvironment::systemEnvironment();
    env_.remove("WAYLAND_DISPLAY");
    env_.insert("DISPLAY", x_.Display());
    env_.insert("QT_QPA_PLATFORM", "xcb");
    env_.insert("HOME", QString::fromStdString(dir_->Path("home")));
    env_.insert("XDG_CONFIG_HOME", QString::fromStdString(dir_->Path("home/.config")));
    env_.insert("XDG_DATA_HOME", QString::fromStdString(dir_->Path("home/.local/share")));
    env_.insert("SDL_AUDIODRIVER", "dummy");
    saver_ = MakeSaver(QString::fromStdString(dir_->Path("home/.local/lib/dorixsaver")), "Red Show", Qt::red);
    WriteRecord(QString::fromStdString(dir_->Path("home/.config")), saver_, {{"ScreenSaveTimeOut", "600"}});

    panel_.setProcessEnvironment(env_);
    panel_.setProcessChannelMode(QProcess::ForwardedChannels);
    panel_.start(QString::fromStdString(BuildDir() + "/dorixsaver"), {"--screen-saver"});
    window_ = WaitForWindow(env_, "^Screen Saver$");
    QVERIFY(!window_.isEmpty());
  }

  void cleanupTestCase() {
    if (panel_.state() != QProcess::NotRunning) {
      panel_.terminate();
      if (!panel_.waitForFinished(5000)) panel_.kill();
    }
  }

  // The preview fills the monitor's screen and nothing around it: the bezel on every side.
  void thePreviewIsInsideTheMonitor() {
    const QRect box = WaitForPreview(15000);
    QVERIFY2(box.isValid(), "no preview in the panel");
    const QImage shot = Shot();
    shot.copy(PanelGeometry()).save(QString::fromStdString(BuildDir() + "/tests/ScreenSaverPanel.png"));
    // The saver's 4:3 picture fitted into the 4:3 screen of the picture.
    QVERIFY2(std::abs(box.width() - 208) <= 4 && std::abs(box.height() - 156) <= 4,
             qPrintable(QString("%1x%2").arg(box.width()).arg(box.height())));
    QVERIFY(PanelGeometry().contains(box));
    for (const QPoint p :
         {QPoint(box.left() - 8, box.center().y()), QPoint(box.right() + 8, box.center().y()),
          QPoint(box.center().x(), box.top() - 8), QPoint(box.center().x(), box.bottom() + 10)})
      QVERIFY2(IsBezel(shot.pixelColor(p)), qPrintable(shot.pixelColor(p).name()));
    QCOMPARE(SaversRunning(), 1);
  }

  // Preview: the saver full screen, the small one stopped; a key ends it and the small one
  // comes back.
  void previewShowsTheSaverFullScreen() {
    Keys(window_, "alt+v");
    QElapsedTimer clock;
    clock.start();
    bool covered = false;
    while (!covered && clock.elapsed() < 15000) {
      const QImage shot = Shot();
      // The show: the picture in the middle of the screen, black around it, the panel hidden.
      covered = IsRed(shot.pixelColor(400, 300)) && shot.pixelColor(400, 130) == QColor(Qt::black) &&
                shot.pixelColor(10, 10) == QColor(Qt::black) && RedBox(shot, shot.rect()).width() >= 300;
      if (!covered) QTest::qWait(200);
    }
    QVERIFY(covered);
    QCOMPARE(SaversRunning(), 1);
    const QString show = WaitForWindow(env_, "Screen Show", 5000);
    QVERIFY(!show.isEmpty());
    QTest::qWait(1500);  // past the show's first moments, in which input is ignored
    Keys(show, "space");
    QVERIFY(WaitForPreview(15000).isValid());
    QTRY_COMPARE_WITH_TIMEOUT(SaversRunning(), 1, 5000);
  }

  // Settings...: the saver's own settings dialog.
  void settingsOpensTheSaversDialog() {
    Keys(window_, "alt+t");
    const QString dialog = WaitForWindow(env_, "^Setting$");
    QVERIFY(!dialog.isEmpty());
    Keys(dialog, "Escape");
    QVERIFY(WaitForPreview(15000).isValid());
  }
};

QTEST_GUILESS_MAIN(ScreenSaverPanelEndToEndTest)
#include "ScreenSaverPanelEndToEndTest.moc"
