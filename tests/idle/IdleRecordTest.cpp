// What the watcher reads (the record of the active saver) and the one-per-session lock.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>
#include <fstream>

#include "idle/SaverRecord.h"
#include "idle/SessionLock.h"
#include "support/TestSupport.h"

using namespace dorix::idle;

namespace {

// A pid no process has: above the kernel's largest.
pid_t NoSuchPid() {
  // Fed to Holder and MarkOf to show that a pid with no process counts as no holder and gives no
  // mark.
  return 4194304 + 1;
}

}  // namespace

// Checks the record reader, the session name, the lock folder choice and SessionLock, each in a
// fresh Scratch folder.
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
    // With neither file, the saver is empty, active is true and the timeout is 600 s; Enabled is
    // then false for lack of a saver.
    QTest::newRow("no files") << QString() << QString() << "" << true << 600u << false;
    QTest::newRow("a saver, defaults") << "[boot]\nSCRNSAVE.EXE=/opt/s/My Show.scr\n"
                                       << QString() << "/opt/s/My Show.scr" << true << 600u << false;
    // Section and key names match regardless of case, and CRLF line ends and spaces around = are
    // accepted. The quotes around the value are dropped.
    QTest::newRow("all set") << "[Boot]\r\nscrnsave.exe = \"/opt/s/a.scr\"\r\n"
                             << desktop + "ScreenSaveActive=1\nScreenSaveTimeOut=300\nScreenSaverIsSecure=1\n"
                             << "/opt/s/a.scr" << true << 300u << true;
    QTest::newRow("inactive") << "[boot]\nSCRNSAVE.EXE=/opt/s/a.scr\n"
                              << desktop + "ScreenSaveActive=0\n"
                              << "/opt/s/a.scr" << false << 600u << false;
    // A bare file name is joined to the system folder passed in as sys; readsTheRecord fills in
    // %1.
    QTest::newRow("relative name") << "[boot]\nSCRNSAVE.EXE=MyPhot~1.scr\n"
                                   << QString() << "%1MyPhot~1.scr" << true << 600u << false;
    QTest::newRow("shortest timeout") << QString() << desktop + "ScreenSaveTimeOut=5\n"
                                      << "" << true << 5u << false;
    // Values below 5, including negative ones, are raised to 5.
    QTest::newRow("too short") << QString() << desktop + "ScreenSaveTimeOut=1\n"
                               << "" << true << 5u << false;
    QTest::newRow("negative") << QString() << desktop + "ScreenSaveTimeOut=-60\n"
                              << "" << true << 5u << false;
    QTest::newRow("the panel's longest") << QString() << desktop + "ScreenSaveTimeOut=599940\n"
                                         << "" << true << 599940u << false;
    // Values above 599940 are lowered to 599940.
    QTest::newRow("longer than the panel offers") << QString() << desktop + "ScreenSaveTimeOut=4294968\n"
                                                  << "" << true << 599940u << false;
    // Text that is no number falls back to the default of 600.
    QTest::newRow("not a number") << QString() << desktop + "ScreenSaveTimeOut=ten\n"
                                  << "" << true << 600u << false;
    // A 0x prefix is read as hexadecimal, so 0x3C gives 60.
    QTest::newRow("hexadecimal") << QString() << desktop + "ScreenSaveTimeOut=0x3C\n"
                                 << "" << true << 60u << false;
    // Keys in any section other than [Control Panel\desktop] are ignored.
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
    // A null string leaves its file unwritten, so a row can test a missing file.
    if (!systemIni.isNull()) dir.Write("system.INI", systemIni.toUtf8());
    if (!registry.isNull()) dir.Write("registry.ini", registry.toUtf8());
    // The trailing slash lets a bare saver name be joined directly onto this folder.
    const std::string sys = dir.Path("lib/");
    const SaverRecord r = ReadSaverRecord(dir.Path("system.INI"), dir.Path("registry.ini"), sys);
    QCOMPARE(QString::fromStdString(r.saver),
             saver.contains("%1") ? saver.arg(QString::fromStdString(sys)) : saver);
    QCOMPARE(r.active, active);
    QCOMPARE(r.timeoutSeconds, timeout);
    QCOMPARE(r.secure, secure);
    // Enabled needs both active and a saver name.
    QCOMPARE(r.Enabled(), active && !saver.isEmpty());
  }

  void findsTheSaverFileIgnoringCase() {
    dorix::test::Scratch dir;
    const std::string file = dir.Write("MyShow.scr", "x");
    // Returns the path of the file as it exists on disk, even when the name is asked in other
    // case; it is empty when no name matches or the folder is missing.
    QCOMPARE(FindSaverFile(file), file);
    QCOMPARE(FindSaverFile(dir.Path("myshow.SCR")), file);
    QVERIFY(FindSaverFile(dir.Path("Other.scr")).empty());
    QVERIFY(FindSaverFile(dir.Path("nowhere/MyShow.scr")).empty());
  }

  // A Wayland display wins over X11 and is reduced to its socket's last name. An X11 name drops
  // the colon and the screen number and keeps the host, so "localhost:10.0" becomes
  // "x11-localhost-10".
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
    // The lock file is named dorixidle-<session name>.lock inside the given folder.
    QCOMPARE(QString::fromStdString(path), QString::fromStdString(dir.Path("dorixidle-x11-0.lock")));
    // Before any Take, no holder is reported for the path.
    QVERIFY(!SessionLock::Holder(path));
    std::string why;
    pid_t holder = -1;
    {
      SessionLock first;
      QCOMPARE(first.Take(path, &holder, &why), SessionLock::Result::Taken);
      QCOMPARE(SessionLock::Holder(path), std::optional<pid_t>(getpid()));  // at once
      SessionLock second;
      // A second SessionLock for the same path is refused even within this process, and the
      // holder's pid is reported.
      QCOMPARE(second.Take(path, &holder, &why), SessionLock::Result::Held);
      QCOMPARE(holder, getpid());
      // A pid that names no running process is no watcher to report.
      first.WritePid(NoSuchPid());
      QVERIFY(!SessionLock::Holder(path));
      // The real pid is written back so the lock reads as held again.
      first.WritePid(getpid());
      // Another display is another session.
      SessionLock other;
      QCOMPARE(other.Take(SessionLockPath(dir.Path(), "x11-1"), &holder, &why), SessionLock::Result::Taken);
    }
    // Gone with its holder, and its file with it.
    QVERIFY(!SessionLock::Holder(path));
    // When its SessionLock goes out of scope, both the lock and its file are gone.
    QVERIFY(!QFile::exists(QString::fromStdString(path)));
    SessionLock again;
    QCOMPARE(again.Take(path, &holder, &why), SessionLock::Result::Taken);
  }

  // The locks lie where only the user can write: the runtime folder when it is theirs
  // alone, else a private folder in their cache made for them.
  void theLockFolderIsTheUsersAlone() {
    dorix::test::Scratch dir;
    const std::string run = dir.Path("run");
    const std::string cache = dir.Path("cache");
    QDir().mkpath(QString::fromStdString(run));
    chmod(run.c_str(), 0700);
    // An owner-only run folder is used as it is, so nothing is made for the locks.
    LockFolderChoice chosen = LockFolder({run, cache, dir.Path("home")});
    QCOMPARE(chosen.path, run + "/");
    QVERIFY(!chosen.madeForLocks);

    chmod(run.c_str(), 0777);  // anyone may write there
    chosen = LockFolder({run, cache, dir.Path("home")});
    // The run folder is passed over, and a dorixidle folder is made in the cache instead.
    QCOMPARE(chosen.path, cache + "/dorixidle/");
    QVERIFY(chosen.madeForLocks);
    // 0x0077 covers Qt's group and other permission flags, so none of them may be set.
    QCOMPARE(QFileInfo(QString::fromStdString(cache + "/dorixidle")).permissions() & 0x0077, 0);
    // With only a home, the folder goes under home/.cache.
    QCOMPARE(LockFolder({{}, {}, dir.Path("home")}).path, dir.Path("home/.cache/dorixidle/"));
    // A folder of ours that others could write in is made private again.
    chmod((cache + "/dorixidle").c_str(), 0777);
    QCOMPARE(LockFolder({{}, cache, {}}).path, cache + "/dorixidle/");
    struct stat st {};
    QCOMPARE(stat((cache + "/dorixidle").c_str(), &st), 0);
    QCOMPARE(st.st_mode & 077, 0u);
    // With no candidate at all, no path is chosen and a reason is given.
    chosen = LockFolder({{}, {}, {}});
    QVERIFY(chosen.path.empty());
    QVERIFY(!chosen.why.empty());

    if (geteuid() != 0) QSKIP("another user's folders need root to make");
    chmod(run.c_str(), 0700);
    // A run folder owned by uid 65534 is passed over even when it is owner-only.
    QCOMPARE(chown(run.c_str(), 65534, 65534), 0);
    QCOMPARE(LockFolder({run, cache, {}}).path, cache + "/dorixidle/");
    const std::string theirs = dir.Path("theirs");
    QDir().mkpath(QString::fromStdString(theirs + "/dorixidle"));
    chmod((theirs + "/dorixidle").c_str(), 0700);
    QCOMPARE(chown((theirs + "/dorixidle").c_str(), 65534, 65534), 0);
    // An existing dorixidle folder owned by another uid is refused, not taken over, and why says
    // so.
    chosen = LockFolder({{}, theirs, {}});
    QVERIFY(chosen.path.empty());
    QVERIFY2(QString::fromStdString(chosen.why).contains("is not yours"), chosen.why.c_str());
  }

  // A lock file that is not the user's own, or a link, is refused and left as it is; no
  // watcher is reported for it.
  void aLockThatIsNotTheUsersIsRefused() {
    dorix::test::Scratch dir;
    const std::string path = SessionLockPath(dir.Path(), "x11-0");
    const std::string elsewhere = dir.Write("elsewhere", "1\n");
    QCOMPARE(symlink(elsewhere.c_str(), path.c_str()), 0);
    SessionLock lock;
    pid_t holder = -1;
    std::string why;
    // A link at the lock path makes Take fail, and the link's target keeps its contents.
    QCOMPARE(lock.Take(path, &holder, &why), SessionLock::Result::Failed);
    QVERIFY(!SessionLock::Holder(path));
    QCOMPARE(dir.Read("elsewhere"), QByteArray("1\n"));
    unlink(path.c_str());

    if (geteuid() != 0) QSKIP("another user's file needs root to make");
    dir.Write("dorixidle-x11-0.lock", "1\n");
    QCOMPARE(chown(path.c_str(), 65534, 65534), 0);
    // A lock file owned by another uid is refused and left with its contents.
    QCOMPARE(lock.Take(path, &holder, &why), SessionLock::Result::Failed);
    QVERIFY2(QString::fromStdString(why).contains("not a file of your own"), why.c_str());
    QVERIFY(!SessionLock::Holder(path));
    QCOMPARE(dir.Read("dorixidle-x11-0.lock"), QByteArray("1\n"));
  }

  // A watcher killed outright leaves its lock file with the saver it ran: the next one
  // finds it there. A pid used again since is not that saver.
  void theSaverIsNotedForTheNextWatcher() {
    dorix::test::Scratch dir;
    const std::string path = SessionLockPath(dir.Path(), "x11-0");
    // A mark pairs a pid with its start; StillRuns needs both to match.
    const std::optional<ProcessMark> saver = MarkOf(getpid());
    QVERIFY(saver && StillRuns(*saver));
    // The same pid with another start stands for a pid used again by a later process.
    QVERIFY(!StillRuns({saver->pid, saver->started + 1}));
    QVERIFY(!MarkOf(NoSuchPid()));
    const pid_t killed = fork();
    // The child takes the lock, notes the saver and exits with no cleanup, leaving the file in
    // place.
    if (killed == 0) {
      SessionLock lock;
      pid_t holder = 0;
      std::string why;
      if (lock.Take(path, &holder, &why) == SessionLock::Result::Taken) lock.NoteSaver(saver);
      _exit(0);  // as kill -9 would: no destructor runs
    }
    int status = 0;
    QCOMPARE(waitpid(killed, &status, 0), killed);
    SessionLock next;
    pid_t holder = 0;
    std::string why;
    // The next watcher takes the lock though the file was left behind, since its holder is gone.
    QCOMPARE(next.Take(path, &holder, &why), SessionLock::Result::Taken);
    // It reads back the saver mark the dead watcher noted.
    QCOMPARE(next.LeftSaver(), saver);
    // Once its saver has ended, the next one finds none.
    next.NoteSaver(saver);
    // Noting no saver leaves only the pid in the file.
    next.NoteSaver(std::nullopt);
    QVERIFY(dir.Read("dorixidle-x11-0.lock").trimmed() == QByteArray::number(getpid()));
  }
};

QTEST_APPLESS_MAIN(IdleRecordTest)
#include "IdleRecordTest.moc"
