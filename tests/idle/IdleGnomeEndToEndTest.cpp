// The watcher under GNOME's compositor: a headless Mutter with one virtual monitor,
// inside its own session bus (dbus-run-session), run as a plain user. Idle comes from
// Mutter's IdleMonitor; input goes through its RemoteDesktop session, held open by
// one connection for the test's life. Mutter has no screenshot service of its own
// here, so the show's covering is read from what the compositor tells the show's
// Wayland connection: a full-screen configure at the monitor's size, and the pointer
// entering it at both far corners.
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

#include "idle/IdleHarness.h"
#include "support/PlainUser.h"
#include "support/TestSupport.h"

using namespace dorix::test;

class IdleGnomeEndToEndTest : public QObject {
  Q_OBJECT

  std::unique_ptr<PlainUser> user_;
  QProcess session_;
  QProcess input_;
  QProcessEnvironment env_;

  QString Home(const QString& name) const { return user_->Home() + "/" + name; }

  void StartAsUser(QProcess& p, const QString& program, const QStringList& args) {
    p.setProcessEnvironment(env_);
    const QStringList command = user_->Command(program, args);
    p.start(command.first(), command.mid(1));
  }

  bool Input(const QString& command) {
    input_.write(command.toUtf8() + "\n");
    if (!input_.waitForReadyRead(5000)) return false;
    return input_.readLine().trimmed() == "ok";
  }

 private slots:
  void initTestCase() {
    user_ = std::make_unique<PlainUser>();
    QVERIFY2(user_->Ready(), qPrintable(user_->Error()));
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
      base.remove(name);
    base.insert("SDL_AUDIODRIVER", "dummy");
    // As a GNOME session has them: Qt by itself would take X11 here.
    base.insert("XDG_SESSION_TYPE", "wayland");
    base.insert("XDG_CURRENT_DESKTOP", "GNOME");
    env_ = user_->Environment(base);
    session_.setProcessChannelMode(QProcess::MergedChannels);
    session_.setStandardOutputFile(Home("mutter.log"));
    StartAsUser(session_, "dbus-run-session",
                {"--", "sh", "-c",
                 "echo $$ > \"$HOME/mutter.pid\"; echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$HOME/bus\"; "
                 "exec mutter --headless --wayland --no-x11 --virtual-monitor 1280x720"});
    QVERIFY(session_.waitForStarted(5000));

    QElapsedTimer clock;
    clock.start();
    QString address;
    while (clock.elapsed() < 15000 &&
           (address.isEmpty() || !QFile::exists(user_->RuntimeDir() + "/wayland-0"))) {
      address = QString::fromUtf8(ReadFile(Home("bus").toStdString())).trimmed();
      QTest::qWait(100);
    }
    QVERIFY2(!address.isEmpty(), ReadFile(Home("mutter.log").toStdString()).constData());
    env_.insert("DBUS_SESSION_BUS_ADDRESS", address);
    env_.insert("WAYLAND_DISPLAY", "wayland-0");

    // The remote-desktop session answers once Mutter has its services on the bus.
    input_.setProcessChannelMode(QProcess::SeparateChannels);
    for (int tries = 0; tries < 50; ++tries) {
      StartAsUser(input_, QString::fromStdString(BuildDir() + "/tests/test_mutter_input"), {});
      if (input_.waitForReadyRead(5000) && input_.readLine().trimmed() == "ready") break;
      input_.kill();
      input_.waitForFinished();
      QTest::qWait(200);
    }
    QVERIFY2(input_.state() == QProcess::Running, ReadFile(Home("mutter.log").toStdString()).constData());
    // Mutter makes its virtual keyboard and pointer at their first use: make them
    // before the show runs, so that no input of the test only brings a device in.
    QVERIFY(Input("key 0xffe1"));
    QVERIFY(Input("move 1 1"));
  }

  void cleanupTestCase() {
    input_.closeWriteChannel();
    input_.waitForFinished(5000);
    // Mutter ends first, so that dbus-run-session ends its bus daemon as it leaves; ended
    // itself, it would leave the daemon running after the test.
    const int mutter = QString::fromUtf8(ReadFile(Home("mutter.pid").toStdString())).trimmed().toInt();
    if (mutter > 0) ::kill(static_cast<pid_t>(mutter), SIGTERM);
    if (!session_.waitForFinished(5000) && session_.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(session_.processId()), SIGTERM);
      session_.waitForFinished(5000);
    }
  }

  void theShowCoversTheMonitorAndEndsOnAKey() {
    const QString saver = MakeSaver(Home("lib"), "Green Show", Qt::green);
    WriteRecord(Home(".config"), saver, {{"ScreenSaveTimeOut", "5"}});
    user_->Give(user_->Home());

    // The show inherits the watcher's environment: its Wayland traffic lands in the log.
    QProcessEnvironment env = env_;
    env.insert("WAYLAND_DEBUG", "client");
    WatcherRun watcher;
    watcher.Start(env, {}, user_.get());
    QVERIFY2(watcher.WaitFor("state counting", 5000), qPrintable(watcher.Log()));
    QVERIFY2(watcher.Log().contains("watching wayland-0 with mutter, serving org.freedesktop.ScreenSaver"),
             qPrintable(watcher.Log()));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(Input("key 0xffe1"));
    QVERIFY2(watcher.WaitFor("started", 9000), qPrintable(watcher.Log()));
    QVERIFY(clock.elapsed() >= 4900);

    static const QRegularExpression keyboard(R"(wl_keyboard@\d+\.enter\()");
    QVERIFY(watcher.WaitFor(keyboard, 10000));

    // Full screen at the monitor's size, drawn at that size.
    static const QRegularExpression configure(R"(xdg_toplevel@\d+\.configure\(1280, 720, array\[)");
    static const QRegularExpression buffer(R"(create_buffer\(new id wl_buffer@\d+, \d+, 1280, 720,)");
    QVERIFY2(watcher.WaitFor("create_buffer", 10000), qPrintable(watcher.Log().right(3000)));
    QTRY_VERIFY_WITH_TIMEOUT(watcher.Log().contains(configure), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(watcher.Log().contains(buffer), 5000);

    // The pointer pushed into each far corner is over the show there. (The first
    // pushes may come before Mutter has mapped the show: push until it answers.)
    const std::pair<const char*, const char*> corners[] = {{"move 5000 5000", "1279\\.\\d+, 719\\.\\d+"},
                                                           {"move -5000 -5000", "0\\.0+, 0\\.0+"}};
    for (const auto& [move, at] : corners) {
      const QRegularExpression reached(
          QString(R"(wl_pointer@\d+\.(enter\(\d+, wl_surface@\d+|motion\(\d+), %1\))").arg(at));
      bool there = false;
      for (int tries = 0; tries < 20 && !there; ++tries) {
        QVERIFY(Input(move));
        QTest::qWait(200);
        there = watcher.Log().contains(reached);
      }
      QVERIFY2(there, move);
    }

    int before = watcher.LineCount();
    QVERIFY(Input("key 0x78"));
    QVERIFY2(watcher.WaitFor("saver ended", 5000, before), qPrintable(watcher.Log().right(3000)));
    QVERIFY(watcher.Log().contains(QRegularExpression(R"(wl_keyboard@\d+\.key\()")));

    // Mutter's monitor counts the next idle time from the end of the show.
    clock.restart();
    before = watcher.LineCount();
    QVERIFY2(watcher.WaitFor("started", 9000, before), qPrintable(watcher.Log().right(3000)));
    QVERIFY(clock.elapsed() >= 4500);
    // A key only reaches the show once the compositor has given it the keyboard.
    QVERIFY(watcher.WaitFor(keyboard, 5000, before));
    before = watcher.LineCount();
    QVERIFY(Input("key 0x78"));
    QVERIFY(watcher.WaitFor("saver ended", 5000, before));
  }

  // A saver that ends by itself while the user stays away: the next idle time counts
  // from its end, though the monitor's idle time passed the timeout long before.
  void theIdleTimeStartsAfreshWhenTheSaverEndsByItself() {
    QDir().mkpath(Home("lib"));
    QFile script(Home("lib/Brief.scr"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 3\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                          QFileDevice::ExeOther);
    WriteRecord(Home(".config"), Home("lib/Brief.scr"), {{"ScreenSaveTimeOut", "5"}});
    user_->Give(user_->Home());
    WatcherRun watcher;
    watcher.Start(env_, {}, user_.get());
    QVERIFY(watcher.WaitFor("state counting", 5000));
    QVERIFY2(watcher.WaitFor("saver ended", 12000), qPrintable(watcher.Log()));
    QElapsedTimer clock;
    clock.start();
    QVERIFY2(watcher.WaitFor("started", 9000, watcher.LineCount()), qPrintable(watcher.Log()));
    QVERIFY(clock.elapsed() >= 4500);
  }

  void endsWithTheSession() {
    WriteRecord(Home(".config"), Home("lib/Green Show.scr"), {{"ScreenSaveTimeOut", "600"}});
    user_->Give(user_->Home());
    WatcherRun watcher;
    watcher.Start(env_, {}, user_.get());
    QVERIFY2(watcher.WaitFor("state counting", 5000), qPrintable(watcher.Log()));
    input_.closeWriteChannel();
    input_.waitForFinished(5000);
    // Mutter ends: the session with it.
    const QString children = QString::fromLatin1(
        ReadFile(QString("/proc/%1/task/%1/children").arg(session_.processId()).toStdString()));
    bool killed = false;
    for (const QString& pid : children.split(' ', Qt::SkipEmptyParts))
      if (ReadFile(QString("/proc/%1/comm").arg(pid).toStdString()).trimmed() == "mutter")
        killed = ::kill(pid.toInt(), SIGTERM) == 0;
    QVERIFY2(killed, qPrintable(children));
    QVERIFY2(watcher.WaitForEnd(5000), qPrintable(watcher.Log()));
    QVERIFY(watcher.Log().contains("the session is gone"));
    QCOMPARE(watcher.Process().exitCode(), 0);
  }
};

QTEST_GUILESS_MAIN(IdleGnomeEndToEndTest)
#include "IdleGnomeEndToEndTest.moc"
