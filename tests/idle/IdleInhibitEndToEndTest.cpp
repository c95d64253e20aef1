// Applications holding the saver off through org.freedesktop.ScreenSaver on a real
// session bus (dbus-daemon), with clients that hold their connections open; the
// watcher on X11 under Xvfb.
#include <signal.h>
#include <sys/stat.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QtTest>

#include "idle/IdleHarness.h"
#include "support/TestSupport.h"

using namespace dorix::test;

namespace {

// Used both as the bus name and as the interface name in every call; only the object path varies.
const char kName[] = "org.freedesktop.ScreenSaver";

QDBusMessage Call(QDBusConnection& bus, const QString& path, const QString& method,
                  const QVariantList& args = {}) {
  QDBusMessage m = QDBusMessage::createMethodCall(kName, path, kName, method);
  m.setArguments(args);
  // Blocks up to 5 s. A refusal or timeout comes back as an ErrorMessage reply, which the tests
  // compare against ReplyMessage.
  return bus.call(m, QDBus::Block, 5000);
}

}  // namespace

// Each test runs its own watcher against one Xvfb display and one private dbus-daemon, both shared
// by the whole case. init gives each test a fresh scratch home, config and runtime folder, plus a
// record with a 5-second timeout.
class IdleInhibitEndToEndTest : public QObject {
  Q_OBJECT

  Xvfb x_;
  // Runs for the whole case; address_ is the address it printed as it started.
  QProcess busDaemon_;
  QString address_;
  std::unique_ptr<Scratch> dir_;
  QProcessEnvironment env_;
  QString saver_;
  // Each ActiveChanged value received, in arrival order.
  QList<bool> changes_;
  // Numbers the client connections so each gets its own name; connectToBus with a name already in
  // use returns the existing connection instead of a new one.
  int connections_ = 0;

  QString Path(const char* name) const { return QString::fromStdString(dir_->Path(name)); }

  // A client of its own on the session bus, kept open until disconnected.
  QDBusConnection Client() {
    return QDBusConnection::connectToBus(address_, QString("client%1").arg(++connections_));
  }

  void EndTheShow(WatcherRun& watcher) {
    // Waits for the show's window by its title, then focuses it and presses space.
    const QString window = WaitForWindow(env_, "Screen Show", 10000);
    QVERIFY(!window.isEmpty());
    // Counted before the key, so a "saver ended" line from an earlier show cannot satisfy the
    // wait.
    const int before = watcher.LineCount();
    // Focus and key apart: the window closes on the press, and a chained call would lose
    // the release, leaving the key held in the X server.
    RunTool(env_, "xdotool", {"windowfocus", "--sync", window});
    RunTool(env_, "xdotool", {"key", "space"});
    QVERIFY2(watcher.WaitFor("saver ended", 5000, before), qPrintable(watcher.Log()));
  }

 public slots:
  void ActiveChanged(bool running) { changes_ << running; }

 private slots:
  void initTestCase() {
    QVERIFY2(x_.Start(320, 240), qPrintable(x_.Error()));
    // --print-address=1 writes the bus address to standard output; its first line is read as
    // address_.
    busDaemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    QVERIFY(busDaemon_.waitForReadyRead(5000));
    address_ = QString::fromUtf8(busDaemon_.readLine()).trimmed();
    QVERIFY(!address_.isEmpty());
  }

  void cleanupTestCase() {
    busDaemon_.terminate();
    busDaemon_.waitForFinished(5000);
  }

  // Runs before each test, so no test sees another's record, lock files or home.
  void init() {
    dir_ = std::make_unique<Scratch>();
    QDir().mkpath(Path("run"));
    // Kept owner-only, as a session's runtime folder is.
    chmod(dir_->Path("run").c_str(), 0700);
    env_ = QProcessEnvironment::systemEnvironment();
    // With these removed and DISPLAY set, the watcher and its show see only the Xvfb display.
    env_.remove("QT_QPA_PLATFORM");
    env_.remove("WAYLAND_DISPLAY");
    env_.insert("DBUS_SESSION_BUS_ADDRESS", address_);
    env_.insert("DISPLAY", x_.Display());
    env_.insert("HOME", Path("home"));
    env_.insert("XDG_CONFIG_HOME", Path("config"));
    env_.insert("XDG_RUNTIME_DIR", Path("run"));
    // The dummy SDL audio driver lets the show run without a sound device.
    env_.insert("SDL_AUDIODRIVER", "dummy");
    saver_ = MakeSaver(Path("lib"), "Show", Qt::green);
    // Five seconds is the shortest timeout the record accepts (IdleRecordTest raises 1 to 5),
    // which keeps each wait short.
    WriteRecord(Path("config"), saver_, {{"ScreenSaveTimeOut", "5"}});
    changes_.clear();
  }

  // Two inhibitions are taken through both object paths, /org/freedesktop/ScreenSaver and
  // /ScreenSaver, and the saver must stay off until both are handed back.
  void inhibitionsHoldTheSaverOffOnBothPaths() {
    WatcherRun watcher;
    watcher.Start(env_);
    QVERIFY2(watcher.WaitFor("serving org.freedesktop.ScreenSaver", 5000), qPrintable(watcher.Log()));
    QDBusConnection player = Client();
    QDBusConnection other = Client();
    QVERIFY(player.connect(kName, "/org/freedesktop/ScreenSaver", kName, "ActiveChanged", this,
                           SLOT(ActiveChanged(bool))));

    const QDBusMessage first = Call(player, "/org/freedesktop/ScreenSaver", "Inhibit", {"Videos", "Playing"});
    const QDBusMessage second = Call(player, "/ScreenSaver", "Inhibit", {"Videos", "Full screen"});
    QCOMPARE(first.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(second.type(), QDBusMessage::ReplyMessage);
    const uint cookie1 = first.arguments().value(0).toUInt();
    const uint cookie2 = second.arguments().value(0).toUInt();
    // Cookies are nonzero and distinct, so each UnInhibit names exactly one hold.
    QVERIFY(cookie1 != 0 && cookie2 != 0 && cookie1 != cookie2);

    QVERIFY2(watcher.WaitFor("held off: an application inhibits the screen saver", 8000),
             qPrintable(watcher.Log()));
    // Only the caller that took an inhibition can hand it back.
    QCOMPARE(Call(other, "/ScreenSaver", "UnInhibit", {cookie1}).type(), QDBusMessage::ErrorMessage);
    // With cookie2 still held, returning cookie1 leaves the saver inactive, and 1.5 s more without
    // a show confirms that one hold is enough.
    QCOMPARE(Call(player, "/ScreenSaver", "UnInhibit", {cookie1}).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(Call(player, "/ScreenSaver", "GetActive").arguments().value(0).toBool(), false);
    QTest::qWait(1500);
    QCOMPARE(watcher.Count("started"), 0);

    QElapsedTimer clock;
    // The clock is started just before the last UnInhibit. The show must come no sooner than about
    // 5 s later (4.9 allows for timer slack), so idle time during the hold is not carried over.
    clock.start();
    QCOMPARE(Call(player, "/org/freedesktop/ScreenSaver", "UnInhibit", {cookie2}).type(),
             QDBusMessage::ReplyMessage);
    QVERIFY2(watcher.WaitFor("started", 8000), qPrintable(watcher.Log()));
    QVERIFY(clock.elapsed() >= 4900);  // the end of the hold counts as input
    // Retried because GetActive may turn true a little after the log line.
    QTRY_VERIFY_WITH_TIMEOUT(Call(player, "/ScreenSaver", "GetActive").arguments().value(0).toBool(), 3000);
    // Exactly one change, to true: taking and returning the holds sent no ActiveChanged.
    QTRY_COMPARE_WITH_TIMEOUT(changes_, QList<bool>{true}, 3000);

    EndTheShow(watcher);
    QCOMPARE(Call(player, "/org/freedesktop/ScreenSaver", "GetActive").arguments().value(0).toBool(), false);
    QTRY_COMPARE_WITH_TIMEOUT(changes_, (QList<bool>{true, false}), 3000);
    // Named connections stay open until disconnectFromBus, so each test drops its own.
    QDBusConnection::disconnectFromBus(player.name());
    QDBusConnection::disconnectFromBus(other.name());
  }

  void inhibitionsEndWithTheCallersConnection() {
    WatcherRun watcher;
    watcher.Start(env_);
    QVERIFY(watcher.WaitFor("serving org.freedesktop.ScreenSaver", 5000));
    {
      QDBusConnection player = Client();
      QCOMPARE(Call(player, "/ScreenSaver", "Inhibit", {"Slides", "Presenting"}).type(),
               QDBusMessage::ReplyMessage);
      QVERIFY2(watcher.WaitFor("held off: an application", 8000), qPrintable(watcher.Log()));
      QDBusConnection::disconnectFromBus(player.name());  // it quits without UnInhibit
    }
    // The watcher sees the caller leave the bus and drops its one hold; the log line names how
    // many ended.
    QVERIFY2(watcher.WaitFor("left: 1 inhibitions end", 3000), qPrintable(watcher.Log()));
    // With the hold gone, the ordinary 5-second timeout brings the show.
    QVERIFY2(watcher.WaitFor("started", 8000), qPrintable(watcher.Log()));
    EndTheShow(watcher);
  }

  void simulatedActivityPutsTheSaverOff() {
    WatcherRun watcher;
    watcher.Start(env_);
    QVERIFY(watcher.WaitFor("serving org.freedesktop.ScreenSaver", 5000));
    QDBusConnection client = Client();
    QElapsedTimer clock;
    // Calls come at about 3 s and 6 s, each before the 5 s timeout is reached, so the show can
    // come no sooner than about 11 s after start.
    for (int i = 0; i < 2; ++i) {
      QTest::qWait(3000);
      QCOMPARE(Call(client, "/org/freedesktop/ScreenSaver", "SimulateUserActivity").type(),
               QDBusMessage::ReplyMessage);
      // Restarted at each call, so the clock measures from the last activity.
      clock.start();
    }
    QVERIFY2(watcher.WaitFor("started", 8000), qPrintable(watcher.Log()));
    QVERIFY(clock.elapsed() >= 4900);
    EndTheShow(watcher);
    QDBusConnection::disconnectFromBus(client.name());
  }

  // The desktop's own service comes first; the watcher serves only a free name, and
  // takes it when it falls free.
  void leavesTheNameToItsOwner() {
    QDBusConnection desktop = Client();
    // The name is owned before the watcher starts, so the watcher finds it taken.
    QVERIFY(desktop.registerService(kName));
    WatcherRun watcher;
    watcher.Start(env_);
    QVERIFY(watcher.WaitFor("state counting", 5000));
    // No "serving" line: the watcher did not take the name while another connection owned it.
    QVERIFY(!watcher.Log().contains("serving"));
    QCOMPARE(desktop.interface()->serviceOwner(kName).value(), desktop.baseService());

    // Once the desktop gives the name up, the watcher takes it. Its owner is then a different
    // unique name, and it answers GetActive with false since no show runs.
    QVERIFY(desktop.unregisterService(kName));
    QDBusConnection client = Client();
    QTRY_VERIFY_WITH_TIMEOUT(client.interface()->isServiceRegistered(kName).value(), 3000);
    QVERIFY(client.interface()->serviceOwner(kName).value() != desktop.baseService());
    const QDBusMessage active = Call(client, "/ScreenSaver", "GetActive");
    QCOMPARE(active.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(active.arguments().value(0).toBool(), false);
    QDBusConnection::disconnectFromBus(desktop.name());
    QDBusConnection::disconnectFromBus(client.name());
  }

  // Any program on the bus may call: one caller holds a bounded number of inhibitions,
  // and the others are not refused for it.
  void oneCallerHoldsABoundedNumber() {
    WatcherRun watcher;
    watcher.Start(env_);
    QVERIFY(watcher.WaitFor("serving org.freedesktop.ScreenSaver", 5000));
    QDBusConnection greedy = Client();
    // 256 holds are granted to one caller and the 257th is refused with LimitsExceeded. A second
    // client is still granted one, so the bound is per caller.
    for (int i = 0; i < 256; ++i)
      QCOMPARE(Call(greedy, "/ScreenSaver", "Inhibit", {"Greedy", "Again"}).type(),
               QDBusMessage::ReplyMessage);
    const QDBusMessage refused = Call(greedy, "/ScreenSaver", "Inhibit", {"Greedy", "Once more"});
    QCOMPARE(refused.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(refused.errorName(), QString("org.freedesktop.DBus.Error.LimitsExceeded"));
    QDBusConnection player = Client();
    QCOMPARE(Call(player, "/ScreenSaver", "Inhibit", {"Videos", "Playing"}).type(),
             QDBusMessage::ReplyMessage);
    QDBusConnection::disconnectFromBus(greedy.name());
    QDBusConnection::disconnectFromBus(player.name());
  }

  // "Password protected" where this session cannot lock: the watcher asks as the show
  // starts, and tells the user through the desktop's notifications (dunst, a real server
  // on this bus, runs a script for each notification it shows).
  void aLockThatDidNotHappenIsToldOnTheDesktop_data() {
    // The row "no loginctl" hides loginctl by PATH; the row "no logind" keeps loginctl, whose
    // lock-session then fails without logind.
    QTest::addColumn<bool>("loginctl");
    QTest::addColumn<QString>("told");
    QTest::newRow("no loginctl") << false << "loginctl could not be run";
    QTest::newRow("no logind") << true << "loginctl lock-session failed";
  }
  void aLockThatDidNotHappenIsToldOnTheDesktop() {
    QFETCH(bool, loginctl);
    QFETCH(QString, told);
    if (QStandardPaths::findExecutable("dunst").isEmpty()) QSKIP("dunst is not installed");
    if (loginctl && QStandardPaths::findExecutable("loginctl").isEmpty()) QSKIP("loginctl is not installed");
    // The test needs the lock to fail, which a systemd-booted host may not guarantee.
    if (QFileInfo::exists("/run/systemd/system")) QSKIP("booted with systemd: logind may lock here");
    const std::string shown = dir_->Path("shown");
    // dunst runs this script for each notification; it appends the summary and the body as two
    // lines to the file shown.
    const std::string record =
        dir_->Write("record.sh", "#!/bin/sh\nprintf '%s\\n%s\\n' \"$DUNST_SUMMARY\" \"$DUNST_BODY\" >> '" +
                                     QByteArray::fromStdString(shown) + "'\n");
    chmod(record.c_str(), 0755);
    // summary = "*" makes the [record] rule match every notification.
    const std::string config = dir_->Write(
        "dunstrc", "[record]\nsummary = \"*\"\nscript = " + QByteArray::fromStdString(record) + "\n");
    QProcess dunst;
    dunst.setProcessEnvironment(env_);
    dunst.setProcessChannelMode(QProcess::MergedChannels);
    dunst.start("dunst", {"-config", QString::fromStdString(config)});
    QDBusConnection client = Client();
    // The notification server must own its name before the watcher could try to tell the user.
    QTRY_VERIFY_WITH_TIMEOUT(client.interface()->isServiceRegistered("org.freedesktop.Notifications").value(),
                             5000);

    // ScreenSaverIsSecure=1 asks for a lock when the show starts.
    WriteRecord(Path("config"), saver_, {{"ScreenSaveTimeOut", "5"}, {"ScreenSaverIsSecure", "1"}});
    QProcessEnvironment env = env_;
    if (!loginctl) {
      QDir().mkpath(Path("empty"));
      // A PATH of one empty folder leaves the watcher unable to find loginctl.
      env.insert("PATH", Path("empty"));
    }
    WatcherRun watcher;
    watcher.Start(env);
    QVERIFY2(watcher.WaitFor("started", 10000), qPrintable(watcher.Log()));
    QVERIFY2(watcher.WaitFor("Your session was not locked: " + told, 10000), qPrintable(watcher.Log()));
    QCOMPARE(watcher.Count("saver ended"), 0);  // told while the show runs
    // The script wrote the summary line, then the body, so both open the file.
    QTRY_VERIFY_WITH_TIMEOUT(dir_->Read("shown").startsWith("Your session was not locked\n" + told.toUtf8()),
                             5000);
    EndTheShow(watcher);

    dunst.terminate();
    dunst.waitForFinished(5000);
    QDBusConnection::disconnectFromBus(client.name());
  }
};

QTEST_GUILESS_MAIN(IdleInhibitEndToEndTest)
#include "IdleInhibitEndToEndTest.moc"
