// What the watcher reads (the record of the active saver) and the one-per-session lock.
#include <QtTest>
#include <fstream>

#include "platform/idle/SaverRecord.h"
#include "platform/idle/SessionLock.h"
#include "support/TestSupport.h"

using namespace dorix::idle;

class IdleRecordTest : public QObject {
  Q_OBJECT

 private slots:
  void readsTheRecord_data() {
    QTest::addColumn<QString>("systemIni");
    QTest::addColumn<QString>("registry");
    QTest::addColumn<QString>("saver");  // %1: the system folder
    QTest::addColumn<bool>("active");
    QTest::addColumn<uint>("timeout");
    QTest::addColumn<bool>("secure");
    const QString desktop = "[Control Panel\\desktop]\n";
    QTest::newRow("no files") << QString() << QString() << "" << true << 600u << false;
    QTest::newRow("a saver, defaults") << "[boot]\nSCRNSAVE.EXE=/opt/s/My Show.scr\n"
                                       << QString() << "/opt/s/My Show.scr" << true << 600u << false;
    QTest::newRow("all set") << "[Boot]\r\nscrnsave.exe = \"/opt/s/a.scr\"\r\n"
                             << desktop + "ScreenSaveActive=1\nScreenSaveTimeOut=300\nScreenSaverIsSecure=1\n"
                             << "/opt/s/a.scr" << true << 300u << true;
    QTest::newRow("inactive") << "[boot]\nSCRNSAVE.EXE=/opt/s/a.scr\n"
                              << desktop + "ScreenSaveActive=0\n"
                              << "/opt/s/a.scr" << false << 600u << false;
    QTest::newRow("relative name") << "[boot]\nSCRNSAVE.EXE=MyPhot~1.scr\n"
                                   << QString() << "%1MyPhot~1.scr" << true << 600u << false;
    QTest::newRow("shortest timeout") << QString() << desktop + "ScreenSaveTimeOut=5\n"
                                      << "" << true << 5u << false;
    QTest::newRow("too short") << QString() << desktop + "ScreenSaveTimeOut=1\n"
                               << "" << true << 5u << false;
    QTest::newRow("negative") << QString() << desktop + "ScreenSaveTimeOut=-60\n"
                              << "" << true << 5u << false;
    QTest::newRow("not a number") << QString() << desktop + "ScreenSaveTimeOut=ten\n"
                                  << "" << true << 600u << false;
    QTest::newRow("hexadecimal") << QString() << desktop + "ScreenSaveTimeOut=0x3C\n"
                                 << "" << true << 60u << false;
    QTest::newRow("other keys' section") << QString() << "[Control Panel\\Mouse]\nScreenSaveActive=0\n"
                                         << "" << true << 600u << false;
  }
  void readsTheRecord() {
    QFETCH(QString, systemIni);
    QFETCH(QString, registry);
    QFETCH(QString, saver);
    QFETCH(bool, active);
    QFETCH(uint, timeout);
    QFETCH(bool, secure);
    dorix::test::Scratch dir;
    if (!systemIni.isNull()) dir.Write("system.INI", systemIni.toUtf8());
    if (!registry.isNull()) dir.Write("registry.ini", registry.toUtf8());
    const std::string sys = dir.Path("lib/");
    const SaverRecord r = ReadSaverRecord(dir.Path("system.INI"), dir.Path("registry.ini"), sys);
    QCOMPARE(QString::fromStdString(r.saver),
             saver.contains("%1") ? saver.arg(QString::fromStdString(sys)) : saver);
    QCOMPARE(r.active, active);
    QCOMPARE(r.timeoutSeconds, timeout);
    QCOMPARE(r.secure, secure);
    QCOMPARE(r.Enabled(), active && !saver.isEmpty());
  }

  void findsTheSaverFileIgnoringCase() {
    dorix::test::Scratch dir;
    const std::string file = dir.Write("MyShow.scr", "x");
    QCOMPARE(FindSaverFile(file), file);
    QCOMPARE(FindSaverFile(dir.Path("myshow.SCR")), file);
    QVERIFY(FindSaverFile(dir.Path("Other.scr")).empty());
    QVERIFY(FindSaverFile(dir.Path("nowhere/MyShow.scr")).empty());
  }

  void namesTheSessionByItsDisplay_data() {
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("x11");
    QTest::addColumn<QString>("name");
    QTest::newRow("wayland") << "wayland-0"
                             << ""
                             << "wayland-0";
    QTest::newRow("wayland with Xwayland") << "wayland-1"
                                           << ":0"
                                           << "wayland-1";
    QTest::newRow("wayland socket path") << "/run/user/1000/wayland-2"
                                         << ""
                                         << "wayland-2";
    QTest::newRow("x11") << ""
                         << ":0"
                         << "x11-0";
    QTest::newRow("x11 screen") << ""
                                << ":0.0"
                                << "x11-0";
    QTest::newRow("x11 over ssh") << ""
                                  << "localhost:10.0"
                                  << "x11-localhost-10";
    QTest::newRow("nothing") << ""
                             << ""
                             << "nodisplay";
  }
  void namesTheSessionByItsDisplay() {
    QFETCH(QString, wayland);
    QFETCH(QString, x11);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(SessionName(wayland.toStdString(), x11.toStdString())), name);
  }

  void oneWatcherPerSession() {
    dorix::test::Scratch dir;
    const std::string path = SessionLockPath(dir.Path(), "x11-0");
    QCOMPARE(QString::fromStdString(path), QString::fromStdString(dir.Path("dorixidle-x11-0.lock")));
    QVERIFY(!SessionLock::Holder(path));
    std::string why;
    pid_t holder = -1;
    {
      SessionLock first;
      QCOMPARE(first.Take(path, &holder, &why), SessionLock::Result::Taken);
      first.WritePid(4242);
      SessionLock second;
      QCOMPARE(second.Take(path, &holder, &why), SessionLock::Result::Held);
      QCOMPARE(holder, pid_t{4242});
      QCOMPARE(SessionLock::Holder(path), std::optional<pid_t>(4242));
      // Another display is another session.
      SessionLock other;
      QCOMPARE(other.Take(SessionLockPath(dir.Path(), "x11-1"), &holder, &why), SessionLock::Result::Taken);
    }
    // Gone with its holder.
    QVERIFY(!SessionLock::Holder(path));
    SessionLock again;
    QCOMPARE(again.Take(path, &holder, &why), SessionLock::Result::Taken);
  }
};

QTEST_APPLESS_MAIN(IdleRecordTest)
#include "IdleRecordTest.moc"
