// The watcher in a Wayland session: a headless sway 1.7 with two outputs, run as a
// plain user (sway refuses root). Idle comes from org_kde_kwin_idle; the show is a
// native Wayland client over both outputs. Input through wtype, pictures through grim.
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QtTest>

#include "idle/IdleHarness.h"
#include "support/PlainUser.h"
#include "support/TestSupport.h"

using namespace dorix::test;

namespace {

// sway's own background where no window covers an output (there is no swaybg here).
const QColor kBackground(63, 63, 63);

bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 &&
         std::abs(a.blue() - b.blue()) < 8;
}

// How many pixels of the shot are none of the given colours.
int Others(const QImage& shot, std::initializer_list<QColor> colors) {
  int n = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      bool known = false;
      for (const QColor& k : colors) known = known || Near(c, k);
      n += known ? 0 : 1;
    }
  return n;
}

}  // namespace

class IdleSwayEndToEndTest : public QObject {
  Q_OBJECT

  std::unique_ptr<PlainUser> user_;
  Xvfb xwayland_;
  QProcess sway_;
  QProcessEnvironment env_;

  QString Home(const QString& name) const { return user_->Home() + "/" + name; }

  int AsUser(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env_);
    const QStringList command = user_->Command(program, args);
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(10000)) {
      p.kill();
      p.waitForFinished();
      return -1;
    }
    if (out) *out = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitCode();
  }

  QImage Shot(const QString& output) {
    const QString file = Home("shot-" + output + ".png");
    QFile::remove(file);
    if (AsUser("grim", {"-o", output, file}) != 0) return {};
    return QImage(file);
  }

  // The output's picture once it holds only the given colours (the middle the last
  // of them), or the last one taken after 10 s.
  QImage ShotOnceCovered(const QString& output, std::initializer_list<QColor> colours) {
    QImage shot;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
      shot = Shot(output);
      if (!shot.isNull() &&
          Near(shot.pixelColor(shot.width() / 2, shot.height() / 2), *(colours.end() - 1)) &&
          Others(shot, colours) == 0)
        break;
      QTest::qWait(200);
    }
    return shot;
  }

 private slots:
  void initTestCase() {
    user_ = std::make_unique<PlainUser>();
    QVERIFY2(user_->Ready(), qPrintable(user_->Error()));
    QFile config(Home("sway.cfg"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("output HEADLESS-1 resolution 800x600 position 0 0\n");
    config.close();
    user_->Give(user_->Home());

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
      base.remove(name);
    base.insert("WLR_BACKENDS", "headless");
    base.insert("WLR_RENDERER", "pixman");
    base.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    base.insert("SDL_AUDIODRIVER", "dummy");
    // sway started from a console, with an X server beside it as Xwayland would be (an
    // Xvfb here: Xwayland is not installed). The watcher and the show still take Wayland.
    QVERIFY2(xwayland_.Start(320, 240), qPrintable(xwayland_.Error()));
    base.insert("DISPLAY", xwayland_.Display());
    base.insert("XDG_SESSION_TYPE", "tty");
    base.insert("XDG_CURRENT_DESKTOP", "sway");
    env_ = user_->Environment(base);
    sway_.setProcessEnvironment(env_);
    sway_.setProcessChannelMode(QProcess::MergedChannels);
    sway_.setStandardOutputFile(Home("sway.log"));
    const QStringList command = user_->Command("sway", {"-c", Home("sway.cfg")});
    sway_.start(command.first(), command.mid(1));
    QVERIFY(sway_.waitForStarted(5000));

    QString socket;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 &&
           (socket.isEmpty() || !QDir(user_->RuntimeDir()).entryList({"sway-ipc.*"}).size())) {
      for (const QString& f : QDir(user_->RuntimeDir()).entryList({"wayland-*"}, QDir::System))
        if (!f.endsWith(".lock")) socket = f;
      QTest::qWait(100);
    }
    QVERIFY2(!socket.isEmpty(), ReadFile(Home("sway.log").toStdString()).constData());
    env_.insert("WAYLAND_DISPLAY", socket);
    env_.insert("SWAYSOCK", user_->RuntimeDir() + "/" +
                                QDir(user_->RuntimeDir()).entryList({"sway-ipc.*"}, QDir::System).first());
    QCOMPARE(AsUser("swaymsg", {"create_output"}), 0);
    QCOMPARE(AsUser("swaymsg", {"output", "HEADLESS-2", "resolution", "640x480", "position", "800", "0"}), 0);
    // Uncovered outputs show sway's background: what a gap in the show would show.
    QTRY_COMPARE_WITH_TIMEOUT(Shot("HEADLESS-2").size(), QSize(640, 480), 5000);
    QVERIFY(Near(Shot("HEADLESS-1").pixelColor(400, 300), kBackground));
  }

  void cleanupTestCase() {
    if (sway_.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(sway_.processId()), SIGTERM);
      sway_.waitForFinished(5000);
    }
  }

  // The saver comes on after the idle time as a Wayland client over both outputs,
  // takes the keyboard, and a key ends it.
  void theShowCoversEveryOutputAndEndsOnAKey() {
    const QString saver = MakeSaver(Home("lib"), "Blue Show", Qt::blue);
    WriteRecord(Home(".config"), saver, {{"ScreenSaveTimeOut", "5"}});
    user_->Give(user_->Home());

    WatcherRun watcher;
    watcher.Start(env_, {}, user_.get());
    QVERIFY2(watcher.WaitFor("state counting", 5000), qPrintable(watcher.Log()));
    QVERIFY2(watcher.Log().contains("watching " + env_.value("WAYLAND_DISPLAY") + " with kde-idle"),
             qPrintable(watcher.Log()));
    QVERIFY2(watcher.WaitFor("started", 9000), qPrintable(watcher.Log()));

    // Each output's window is mapped in its own time: each is waited for.
    const QImage primary = ShotOnceCovered("HEADLESS-1", {Qt::black, Qt::blue});
    QCOMPARE(primary.size(), QSize(800, 600));
    QVERIFY2(Near(primary.pixelColor(400, 300), Qt::blue), qPrintable(watcher.Log()));
    QCOMPARE(Others(primary, {Qt::black, Qt::blue}), 0);
    const QImage second = ShotOnceCovered("HEADLESS-2", {Qt::black});
    QCOMPARE(second.size(), QSize(640, 480));
    QCOMPARE(Others(second, {Qt::black}), 0);

    // The keyboard appears with wtype's virtual keyboard: a pause before the key lets
    // the show take it first.
    const int before = watcher.LineCount();
    QCOMPARE(AsUser("wtype", {"-s", "500", "x"}), 0);
    QVERIFY2(watcher.WaitFor("saver ended", 5000, before), qPrintable(watcher.Log()));
    QTRY_VERIFY_WITH_TIMEOUT(Near(Shot("HEADLESS-1").pixelColor(400, 300), kBackground), 5000);
  }

  // On Wayland no other program can draw into the Screen Saver panel's window (there is
  // no window id for /p): the panel draws the chosen saver's preview inside its monitor
  // picture itself.
  void thePanelDrawsThePreviewInsideItsMonitor() {
    const QString saver = MakeSaver(Home(".local/lib/dorixsaver"), "Green Show", Qt::green);
    WriteRecord(Home(".config"), saver, {{"ScreenSaveTimeOut", "600"}});
    user_->Give(user_->Home());
    QProcessEnvironment env = env_;
    env.insert("QT_QPA_PLATFORM", "wayland");
    QProcess panel;
    panel.setProcessEnvironment(env);
    panel.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList command = user_->Command(saver, {"--screen-saver"});
    panel.start(command.first(), command.mid(1));
    QVERIFY(panel.waitForStarted(5000));
    int green = 0;
    QElapsedTimer clock;
    clock.start();
    while (green < 10000 && clock.elapsed() < 20000) {
      const QImage shot = Shot("HEADLESS-1");
      green = 0;
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) green += Near(shot.pixelColor(x, y), Qt::green) ? 1 : 0;
      if (green < 10000) QTest::qWait(300);
    }
    // The monitor's screen is 208 x 156: the picture fitted into it.
    QVERIFY2(green >= 10000 && green <= 208 * 156,
             qPrintable(QString::number(green) + "\n" + panel.readAll()));
    ::kill(static_cast<pid_t>(panel.processId()), SIGTERM);
    QVERIFY(panel.waitForFinished(5000));
  }

  void endsWithTheCompositor() {
    WriteRecord(Home(".config"), Home("lib/Blue Show.scr"), {{"ScreenSaveTimeOut", "600"}});
    user_->Give(user_->Home());
    WatcherRun watcher;
    watcher.Start(env_, {}, user_.get());
    QVERIFY2(watcher.WaitFor("state counting", 5000), qPrintable(watcher.Log()));
    ::kill(static_cast<pid_t>(sway_.processId()), SIGTERM);
    QVERIFY(sway_.waitForFinished(5000));
    QVERIFY2(watcher.WaitForEnd(5000), qPrintable(watcher.Log()));
    QCOMPARE(watcher.Process().exitCode(), 0);
    QVERIFY(watcher.Log().contains("the session is gone"));
  }
};

QTEST_GUILESS_MAIN(IdleSwayEndToEndTest)
#include "IdleSwayEndToEndTest.moc"
