// The watcher on X11 (Xvfb, its MIT-SCREEN-SAVER extension), with the real saver and
// the real XScreenSaver daemon; input through xdotool.
#include <signal.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "idle/IdleHarness.h"
#include "support/PlainUser.h"
#include "support/TestSupport.h"

using namespace dorix::test;

class IdleX11EndToEndTest : public QObject {
  Q_OBJECT

  Xvfb x_;
  std::unique_ptr<Scratch> dir_;
  QProcessEnvironment env_;
  QString saver_;

  QString Path(const char* name) const { return QString::fromStdString(dir_->Path(name)); }

  void Key(const QString& key = "shift") { RunTool(env_, "xdotool", {"key", key}); }

  QImage Shot() { return QImage::fromData(ScreenPng(env_), "PNG"); }

  int Run(const QStringList& args, const QProcessEnvironment& env, QString* out = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(BuildDir() + "/dorixidle"), args);
    if (!p.waitForFinished(10000)) return -1;
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    return p.exitCode();
  }

 private slots:
  void initTestCase() { QVERIFY2(x_.Start(640, 480), qPrintable(x_.Error())); }

  void init() {
    dir_ = std::make_unique<Scratch>();
    QDir().mkpath(Path("run"));
    chmod(dir_->Path("run").c_str(), 0700);
    env_ = QProcessEnvironment::systemEnvironment();
    // The show picks its platform as it would in the user's session.
    env_.remove("QT_QPA_PLATFORM");
    env_.remove("WAYLAND_DISPLAY");
    env_.remove("DBUS_SESSION_BUS_ADDRESS");  // no bus: X11 alone must do
    env_.insert("DISPLAY", x_.Display());
    env_.insert("HOME", Path("home"));
    env_.insert("XDG_CONFIG_HOME", Path("config"));
    env_.insert("XDG_RUNTIME_DIR", Path("run"));
    env_.insert("SDL_AUDIODRIVER", "dummy");
    saver_ = MakeSaver(Path("lib"), "Red Show", Qt::red);
  }

  // Comes on after the idle time, not before; a key ends it; the idle time then
  // starts afresh.
  void comesOnAfterTheIdleTimeAndEndsOnInput() {
    WriteRecord(Path("config"), saver_, {{"ScreenSaveTimeOut", "5"}});

    WatcherRun watcher;
    watcher.Start(env_);
    QVERIFY2(watcher.WaitFor("state counting", 5000), qPrintable(watcher.Log()));
    QVERIFY(watcher.Log().contains("with x11"));
    QElapsedTimer clock;
    clock.start();
    Key();
    QVERIFY2(watcher.WaitFor("started", 9000), qPrintable(watcher.Log()));
    QVERIFY2(clock.elapsed() >= 4950, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(clock.elapsed() < 7000);

    const QString window = WaitForWindow(env_, "Screen Show", 10000);
    QVERIFY(!window.isEmpty());
    QElapsedTimer shown;
    shown.start();
    bool red = false;
    while (!red && shown.elapsed() < 8000) {
      const QImage shot = Shot();
      red = !shot.isNull() && shot.pixelColor(320, 240) == QColor(Qt::red) &&
            shot.pixelColor(2, 2) == QColor(Qt::black);
      if (!red) QTest::qWait(100);
    }
    QVERIFY(red);

    const int before = watcher.LineCount();
    // Focus and key apart: the window closes on the press, and a chained call would lose
    // the release, leaving the key held in the X server.
    RunTool(env_, "xdotool", {"windowfocus", "--sync", window});
    RunTool(env_, "xdotool", {"key", "space"});
    QVERIFY2(watcher.WaitFor("saver ended", 5000, before), qPrintable(watcher.Log()));
    QElapsedTimer again;
    again.start();
    QVERIFY2(watcher.WaitFor("started", 9000, before), qPrintable(watcher.Log()));
    QVERIFY(again.elapsed() >= 4500);
    QCOMPARE(watcher.Count("started"), 2);
    QVERIFY(!watcher.Log().contains("lock"));  // not "Password protected": nothing asked
  }

  // The watcher killed outright while its saver runs: the next watcher of the session
  // takes that show as its own instead of starting a second one over it, and counts
  // afresh from its end.
  void aSaverLeftRunningIsAdopted() {
    WriteRecord(Path("config"), saver_, {{"ScreenSaveTimeOut", "5"}});
    auto first = std::make_unique<WatcherRun>();
    first->Start(env_);
    QVERIFY2(first->WaitFor("started", 12000), qPrintable(first->Log()));
    const QString window = WaitForWindow(env_, "Screen Show", 10000);
    QVERIFY(!window.isEmpty());
    ::kill(static_cast<pid_t>(first->Process().processId()), SIGKILL);
    QVERIFY(first->WaitForEnd(5000));
    first.reset();

    WatcherRun second;
    second.Start(env_);
    QVERIFY2(second.WaitFor("adopted the saver that runs", 5000), qPrintable(second.Log()));
    QTest::qWait(6000);
    QCOMPARE(second.Count("started "), 0);
    QCOMPARE(RunTool(env_, "xdotool", {"search", "--name", "^Screen Show$"}).trimmed().split('\n').size(), 1);

    const int before = second.LineCount();
    RunTool(env_, "xdotool", {"windowfocus", "--sync", window});
    RunTool(env_, "xdotool", {"key", "space"});
    QVERIFY2(second.WaitFor("saver ended", 5000, before), qPrintable(second.Log()));
    QVERIFY2(second.WaitFor("started ", 9000, before), qPrintable(second.Log()));
    const QString show = WaitForWindow(env_, "Screen Show", 10000);
    RunTool(env_, "xdotool", {"windowfocus", "--sync", show});
    RunTool(env_, "xdotool", {"key", "space"});
    QVERIFY(second.WaitFor("saver ended", 5000, second.LineCount()));
  }

  // A saver that ends by itself while the user stays away: the next idle time counts
  // from its end, though the server's idle time passed the timeout long before.
  void theIdleTimeStartsAfreshWhenTheSaverEndsByItself() {
    const QByteArray script = "#!/bin/sh\nsleep 3\n";
    const std::string brief = dir_->Write("lib/Brief.scr", script);
    chmod(brief.c_str(), 0755);
    WriteRecord(Path("config"), QString::fromStdString(brief), {{"ScreenSaveTimeOut", "5"}});
    WatcherRun watcher;
    watcher.Start(env_);
    QVERIFY(watcher.WaitFor("state counting", 5000));
    QVERIFY2(watcher.WaitFor("saver ended", 12000), qPrintable(watcher.Log()));
    QElapsedTimer clock;
    clock.start();
    QVERIFY2(watcher.WaitFor("started", 9000, watcher.LineCount()), qPrintable(watcher.Log()));
    QVERIFY(clock.elapsed() >= 4500);
  }

  void oneWatcherPerSession() {
    WriteRecord(Path("config"), saver_, {{"ScreenSaveTimeOut", "600"}});
    WatcherRun first;
    first.Start(env_);
    QVERIFY2(first.WaitFor("state counting", 5000), qPrintable(first.Log()));
    const QString pid = QString::number(first.Process().processId());

    QString out;
    QCOMPARE(Run({}, env_, &out), 3);
    QCOMPARE(out, QString("dorixidle: already watching x11-%1 (pid %2)").arg(x_.Display().mid(1), pid));
    QCOMPARE(Run({"--detach"}, env_, &out), 3);  // the starter reads why
    QVERIFY(out.startsWith("dorixidle: already watching"));
    QCOMPARE(Run({"--status"}, env_, &out), 0);
    QCOMPARE(out, pid);

    // Another session (here: another runtime folder) gets a watcher of its own, which
    // --detach leaves running in the background.
    QProcessEnvironment other = env_;
    QDir().mkpath(Path("run2"));
    chmod(dir_->Path("run2").c_str(), 0700);
    other.insert("XDG_RUNTIME_DIR", Path("run2"));
    QCOMPARE(Run({"--status"}, other), 1);
    QCOMPARE(Run({"--detach"}, other), 0);
    QCOMPARE(Run({"--status"}, other, &out), 0);
    const pid_t detached = out.toInt();
    QVERIFY(detached > 0 && QString::number(detached) != pid);
    QCOMPARE(::kill(detached, SIGTERM), 0);
    QTRY_COMPARE_WITH_TIMEOUT(Run({"--status"}, other), 1, 5000);

    // A lock file another user planted where the locks would lie (a runtime folder that
    // anyone may write in, held by a process of theirs) neither keeps the watcher from
    // starting nor makes it report a watcher that is not there.
    PlainUser stranger;
    QVERIFY2(stranger.Ready(), qPrintable(stranger.Error()));
    QProcessEnvironment open = env_;
    QTemporaryDir shared(QDir::tempPath() + "/dorixidle-shared-XXXXXX");  // where the stranger reaches
    QVERIFY(shared.isValid());
    chmod(shared.path().toLocal8Bit().constData(), 01777);
    open.insert("XDG_RUNTIME_DIR", shared.path());
    open.insert("XDG_CACHE_HOME", Path("cache"));
    const QString planted = shared.path() + "/dorixidle-x11-" + x_.Display().mid(1) + ".lock";
    QProcess holder;
    const QStringList hold =
        stranger.Command("sh", {"-c", "echo 1 > \"$0\" && exec flock \"$0\" sleep 60", planted});
    holder.start(hold.first(), hold.mid(1));
    QTRY_VERIFY_WITH_TIMEOUT(dorix::test::ReadFile(planted.toStdString()) == "1\n", 5000);
    QCOMPARE(Run({"--status"}, open), 1);
    QCOMPARE(Run({"--detach"}, open, &out), 0);
    QCOMPARE(Run({"--status"}, open, &out), 0);
    const pid_t mine = out.toInt();
    QVERIFY(mine > 1);
    QVERIFY(QFile::exists(Path("cache") + "/dorixidle/dorixidle-x11-" + x_.Display().mid(1) + ".lock"));
    QCOMPARE(::kill(mine, SIGTERM), 0);
    QTRY_COMPARE_WITH_TIMEOUT(Run({"--status"}, open), 1, 5000);
    holder.kill();
    holder.waitForFinished(5000);

    // Without any display there is nothing to watch.
    QProcessEnvironment none = other;
    none.remove("DISPLAY");
    QCOMPARE(Run({"--detach"}, none, &out), 1);
    QVERIFY(out.contains("no idle source"));
    QCOMPARE(Run({}, none, &out), 1);
    QVERIFY(out.contains("no idle source"));
  }

  void recordChangesTakeEffectWithoutARestart() {
    WriteRecord(Path("config"), saver_, {{"ScreenSaveTimeOut", "5"}, {"ScreenSaveActive", "0"}});
    WatcherRun watcher;
    watcher.Start(env_);
    QVERIFY2(watcher.WaitFor("state off", 5000), qPrintable(watcher.Log()));
    QTest::qWait(1000);
    // As the Screen Saver panel writes it (the store replaces the file).
    WriteRecord(Path("config"), saver_, {{"ScreenSaveActive", "1"}});
    QVERIFY2(watcher.WaitFor("state counting", 3000), qPrintable(watcher.Log()));
    QVERIFY2(watcher.WaitFor("started", 8000), qPrintable(watcher.Log()));
    const QString window = WaitForWindow(env_, "Screen Show", 10000);
    // Focus and key apart: the window closes on the press, and a chained call would lose
    // the release, leaving the key held in the X server.
    RunTool(env_, "xdotool", {"windowfocus", "--sync", window});
    RunTool(env_, "xdotool", {"key", "space"});
    QVERIFY(watcher.WaitFor("saver ended", 5000));
    // As an editor writes it: in place.
    const int before = watcher.LineCount();
    QFile system(Path("config/dorixsaver/system.INI"));
    QVERIFY(system.open(QIODevice::WriteOnly | QIODevice::Truncate));
    system.write("[boot]\n");
    system.close();
    QVERIFY2(watcher.WaitFor("state off", 3000, before), qPrintable(watcher.Log()));
    // No saver named any more (the last one was uninstalled): nothing is left to watch.
    QVERIFY2(watcher.WaitForEnd(5000), qPrintable(watcher.Log()));
    QCOMPARE(watcher.Process().exitCode(), 0);
    QVERIFY(watcher.Log().contains("nothing to watch"));
    QCOMPARE(watcher.Count("started"), 1);
    // Its lock goes with it.
    QCOMPARE(QDir(Path("run")).entryList(QDir::Files), QStringList());
  }

  void aMissingSaverIsOneLineNotACrash() {
    const QString gone = Path("lib/Gone.scr");
    WriteRecord(Path("config"), gone, {{"ScreenSaveTimeOut", "5"}});
    WatcherRun watcher;
    watcher.Start(env_);
    QVERIFY(watcher.WaitFor("state counting", 5000));
    QVERIFY2(watcher.WaitFor("held off: the saver's file is missing", 8000), qPrintable(watcher.Log()));
    Key();
    QVERIFY(watcher.WaitFor("state counting", 3000, watcher.LineCount() - 1));
    QVERIFY2(watcher.WaitFor("] idle", 8000, watcher.LineCount() - 1), qPrintable(watcher.Log()));
    QVERIFY(watcher.WaitFor("state held off", 2000, watcher.LineCount() - 1));
    QCOMPARE(watcher.Count("held off: the saver's file is missing"), 2);
    QCOMPARE(watcher.Count("dorixidle: the screen saver " + gone + " does not exist"), 1);
    QCOMPARE(watcher.Process().state(), QProcess::Running);
  }

  // Where the XScreenSaver daemon runs, it starts the saver and the watcher stands aside.
  void standsAsideWhereXScreenSaverRuns() {
    PlainUser user;
    QVERIFY2(user.Ready(), qPrintable(user.Error()));
    // The daemon's own timeout is far away: only the watcher could start anything.
    QFile prefs(user.Home() + "/.xscreensaver");
    QVERIFY(prefs.open(QIODevice::WriteOnly));
    prefs.write("timeout: 1:00:00\nmode: blank\nsplash: False\n");
    prefs.close();
    user.Give(user.Home());
    QProcess daemon;
    daemon.setProcessEnvironment(user.Environment(env_));
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList command = user.Command("xscreensaver", {"-no-splash"});
    daemon.start(command.first(), command.mid(1));
    QVERIFY(daemon.waitForStarted(5000));
    bool up = false;
    for (int i = 0; i < 50 && !up; ++i) {
      QTest::qWait(200);
      QProcess ask;
      ask.setProcessEnvironment(user.Environment(env_));
      const QStringList c = user.Command("xscreensaver-command", {"-time"});
      ask.start(c.first(), c.mid(1));
      up = ask.waitForFinished(5000) && ask.exitCode() == 0;
    }
    QVERIFY2(up, daemon.readAll().constData());

    WriteRecord(Path("config"), saver_, {{"ScreenSaveTimeOut", "5"}});
    WatcherRun watcher;
    watcher.Start(env_);
    QVERIFY(watcher.WaitFor("state counting", 5000));
    QVERIFY2(watcher.WaitFor("held off: the XScreenSaver daemon runs", 8000), qPrintable(watcher.Log()));
    QCOMPARE(watcher.Count("started"), 0);

    ::kill(static_cast<pid_t>(daemon.processId()), SIGTERM);
    QVERIFY(daemon.waitForFinished(5000));
    Key();
    QVERIFY2(watcher.WaitFor("started", 9000), qPrintable(watcher.Log()));
  }

  void endsWithItsDisplay() {
    auto own = std::make_unique<Xvfb>();
    QVERIFY2(own->Start(320, 240), qPrintable(own->Error()));
    QProcessEnvironment env = env_;
    env.insert("DISPLAY", own->Display());
    WriteRecord(Path("config"), saver_, {{"ScreenSaveTimeOut", "600"}});
    WatcherRun watcher;
    watcher.Start(env);
    QVERIFY(watcher.WaitFor("state counting", 5000));
    own.reset();  // the X server goes away
    QVERIFY2(watcher.WaitForEnd(5000), qPrintable(watcher.Log()));
    QCOMPARE(watcher.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(watcher.Process().exitCode(), 0);
    QVERIFY(watcher.Log().contains("the session is gone"));
  }
};

QTEST_GUILESS_MAIN(IdleX11EndToEndTest)
#include "IdleX11EndToEndTest.moc"
