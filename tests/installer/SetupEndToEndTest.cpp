// Installers built by the real compiler, run the way users run them: from a /tmp mounted
// noexec, killed or refused half way, and uninstalled from the menu, which asks first.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include "installer/InstalledSaver.h"
#include "support/TestSupport.h"

using dorix::test::BuildDir;
using dorix::test::SaverMachine;
using dorix::test::SourceDir;

class SetupEndToEndTest : public QObject {
  Q_OBJECT

  SaverMachine m_;
  std::string installer_;

  std::string Tmp(const std::string& rel = {}) const { return m_.Dir().Path("tmp/" + rel); }

  // The makeself folders in TMPDIR.
  QStringList Unpacked() const {
    return QDir(QString::fromStdString(Tmp())).entryList({"selfgz*"}, QDir::Dirs | QDir::Hidden);
  }

  int Run(const QString& program, const QStringList& args, QString* out, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000)) p.kill();
    p.waitForFinished();
    *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

 private slots:
  void initTestCase() {
    QVERIFY2(m_.Start(), qPrintable(m_.Error()));
    const dorix::test::Scratch& dir = m_.Dir();
    const QByteArray build = QByteArray::fromStdString(BuildDir());
    const QByteArray sunset = QByteArray::fromStdString(SourceDir() + "/data/demo/Sunset.jpg");
    dir.Write("work/Demo.002", "[Set]\r\nImageInterval=1\r\n[Pictures]\r\nSunset.jpg=1\r\n");
    dir.Write(
        "work/temp.iss",
        "[Setup]\r\nAppName=Demo\r\nAppVerName=Demo\r\nDefaultDirName={pf}\\Demo\r\nDefaultGroupName=Demo\r\n"
        "outputdir=\"" +
            QByteArray::fromStdString(dir.Path("out/")) +
            "\"\r\nOutputBaseFilename=\"demo\"\r\n"
            "[Files]\r\n"
            "Source:\"" +
            build +
            "/DorixSaver.scr\"; DestDir: \"{sys}\\\"; DestName: \"Demo.scr\"\r\n"
            "Source:\"" +
            build +
            "/DorixSaver.001\"; DestDir: \"{sys}\\\"; flags: uninsneveruninstall\r\n"
            "Source:\"" +
            sunset +
            "\"; DestDir: \"{app}\\sample\"\r\n"
            "Source:\"" +
            QByteArray::fromStdString(dir.Path("work/Demo.002")) +
            "\"; DestDir: \"{sys}\\\"\r\n"
            "[Registry]\r\nRoot: HKCU; Subkey: \"Software\\Quillon\\Demo\"; ValueType: string; ValueName: "
            "\"\"; "
            "ValueData: {app}; flags: uninsdeletekey\r\n"
            "[INI]\r\nFilename: \"{win}\\system.INI\"; Section: \"boot\"; Key: \"SCRNSAVE.EXE\"; "
            "String: \"{sys}\\Demo.scr\"\r\n"
            "[Icons]\r\nName: \"{group}\\Demo\"; Filename: \"{sys}\\Demo.scr\"\r\n"
            "Name: \"{group}\\Uninstall\"; Filename: \"{app}\\unins000.exe\"\r\n");
    QString out;
    const int code = Run(QString::fromStdString(BuildDir() + "/Compile/dorixbuild.exe"),
                         {QString::fromStdString(dir.Path("work/temp.iss"))}, &out, m_.Env());
    QVERIFY2(code == 0, qPrintable(out));
    installer_ = dir.Path("out/demo.exe");
  }

  void cleanup() {
    if (QFile::exists(QString::fromStdString(m_.App("Demo", "unins000.exe"))))
      m_.Run(m_.App("Demo", "unins000.exe"), {});
  }

  // Where programs may not run, the installer says why and how to run it instead: the
  // command it shows works as shown, pasted into a shell, whatever the installer's name.
  void aNoexecTmpIsNamedWithTheFix() {
    const std::string noexec = m_.Dir().Path("noexec");
    QDir().mkpath(QString::fromStdString(noexec));
    const QString installer = QString::fromStdString(m_.Dir().Path("out/Mom's demo $(touch PWN).exe"));
    QVERIFY(QFile::copy(QString::fromStdString(installer_), installer));
    QProcessEnvironment env = m_.Env();
    env.insert("TMPDIR", QString::fromStdString(noexec));
    QString out;
    // A mount of its own, seen by nothing else on the machine.
    const int code = Run("unshare",
                         {"--mount", "--propagation", "private", "sh", "-c",
                          "mount -t tmpfs -o noexec tmpfs \"$1\" && exec \"$2\"", "sh",
                          QString::fromStdString(noexec), installer},
                         &out, env);
    QVERIFY2(code == 126, qPrintable(QString::number(code) + "\n" + out));
    QVERIFY2(out.contains("mounted noexec"), qPrintable(out));
    QVERIFY(!QFile::exists(QString::fromStdString(m_.App("Demo"))));
    QString fix;
    for (const QString& line : out.split('\n'))
      if (line.contains("TMPDIR=")) fix = line.trimmed();
    QVERIFY2(!fix.isEmpty(), qPrintable(out));
    const QString home = QString::fromStdString(m_.Home());
    QCOMPARE(Run("sh", {"-c", fix}, &out, env), 0);
    QVERIFY2(QFile::exists(QString::fromStdString(m_.App("Demo", "sample/Sunset.jpg"))),
             qPrintable(fix + "\n" + out));
    QVERIFY(!QFile::exists(home + "/PWN") && !QFile::exists("PWN"));
  }

  // A killed installer and a damaged one leave makeself's folder behind; the next one
  // clears them, and nothing that is someone else's or still in use.
  void leftoversOfKilledAndRefusedInstallersAreCleared() {
    QString out;
    // Refused by the setup program: makeself clears its folder itself.
    QDir().mkpath(QString::fromStdString(m_.Home()));
    QVERIFY(chown(m_.Home().c_str(), 65534, 65534) == 0);
    const int refused = Run("sh", {QString::fromStdString(installer_)}, &out, m_.Env());
    QVERIFY(chown(m_.Home().c_str(), 0, 0) == 0);
    QVERIFY2(refused == 4 && out.contains("belongs to"), qPrintable(out));
    QCOMPARE(Unpacked(), QStringList());

    // Damaged: makeself refuses it after making its folder.
    const std::string damaged = m_.Dir().Path("out/damaged.exe");
    QVERIFY(QFile::copy(QString::fromStdString(installer_), QString::fromStdString(damaged)));
    {
      QFile f(QString::fromStdString(damaged));
      QVERIFY(f.open(QIODevice::ReadWrite));
      f.seek(f.size() - 1000);
      const char byte = f.peek(1)[0];
      f.write(QByteArray(1, char(byte ^ 0x55)));
    }
    QVERIFY(Run("sh", {QString::fromStdString(damaged)}, &out, m_.Env()) != 0);
    QCOMPARE(Unpacked().size(), 1);
    // It has stood there a while (a fresh empty one may be an installer checking itself).
    const std::string empty = Tmp(Unpacked().front().toStdString());
    const utimbuf old{time(nullptr) - 3600, time(nullptr) - 3600};
    QVERIFY(utime(empty.c_str(), &old) == 0);

    // Killed, process group and all, once it has unpacked.
    QProcess killed;
    killed.setProcessEnvironment(m_.Env());
    killed.start("setsid", {"sh", QString::fromStdString(installer_)});
    QVERIFY(killed.waitForStarted());
    QElapsedTimer t;
    t.start();
    bool unpacked = false;
    while (!unpacked && t.elapsed() < 30000) {
      for (const QString& f : Unpacked())
        unpacked = unpacked || QFile::exists(QString::fromStdString(Tmp(f.toStdString() + "/dorixsetup")));
      if (!unpacked) QThread::msleep(2);
    }
    QVERIFY(unpacked);
    ::kill(-pid_t(killed.processId()), SIGKILL);
    killed.waitForFinished();
    QCOMPARE(Unpacked().size(), 2);

    // Not ours, and ours but in use.
    m_.Dir().Write("tmp/selfgz777/other.txt", "someone else's");
    m_.Dir().Write("tmp/selfgz888/setup.iss", "[Setup]\r\n");
    QProcess busy;
    busy.setWorkingDirectory(QString::fromStdString(Tmp("selfgz888")));
    busy.start("sleep", {"60"});
    QVERIFY(busy.waitForStarted());

    QCOMPARE(Run("sh", {QString::fromStdString(installer_)}, &out, m_.Env()), 0);
    QVERIFY2(out.count("left by an earlier installer") == 2, qPrintable(out));
    QCOMPARE(Unpacked(), QStringList({"selfgz777", "selfgz888"}));
    busy.kill();
    busy.waitForFinished();
  }

  // The menu's Uninstall asks in a dialog; No leaves all as it is, Yes removes it and
  // says so.
  void theMenusUninstallerAsks() {
    QString out;
    QCOMPARE(Run("sh", {QString::fromStdString(installer_)}, &out, m_.Env()), 0);
    const QByteArray launcher = m_.Dir().Read("home/.local/share/applications/Demo/Uninstall.desktop");
    QVERIFY2(launcher.contains("\" \"--ask\"\n"), launcher);
    const std::string uninstaller = m_.App("Demo", "unins000.exe");
    for (const char* key : {"Escape", "Return"}) {
      std::unique_ptr<QProcess> asking(m_.Launch(uninstaller, {"--ask"}, nullptr));
      const QString question = dorix::test::WaitForWindow(m_.Env(), "^Uninstall Demo$");
      QVERIFY2(!question.isEmpty(), "no question was asked");
      // Focus and key apart: the dialog closes on the press, and a chained call would
      // lose the release, leaving the key held in the X server.
      dorix::test::RunTool(m_.Env(), "xdotool", {"windowfocus", "--sync", question});
      dorix::test::RunTool(m_.Env(), "xdotool", {"key", key});
      if (QString(key) == "Escape") {
        QVERIFY(asking->waitForFinished(10000));
        QCOMPARE(asking->exitCode(), 0);
        QVERIFY(QFile::exists(QString::fromStdString(m_.App("Demo", "sample/Sunset.jpg"))));
        continue;
      }
      // Removed, then the notice that it went (the question is gone by then; X may give
      // the notice's window the same id).
      QElapsedTimer t;
      t.start();
      while (QFile::exists(QString::fromStdString(m_.App("Demo"))) && t.elapsed() < 15000) QTest::qWait(100);
      QVERIFY(!QFile::exists(QString::fromStdString(m_.App("Demo"))));
      const QString notice = dorix::test::WaitForWindow(m_.Env(), "^Uninstall Demo$");
      QVERIFY2(!notice.isEmpty(), "no notice after removing");
      dorix::test::RunTool(m_.Env(), "xdotool", {"windowfocus", "--sync", notice});
      dorix::test::RunTool(m_.Env(), "xdotool", {"key", "Return"});
      QVERIFY(asking->waitForFinished(10000));
      QCOMPARE(asking->exitCode(), 0);
    }
  }

  // Opened from a file manager, with no terminal and nobody reading what it says: the
  // installer asks in the desktop's dialog first (Escape: nothing is installed), and tells
  // how it went once it has installed.
  void openedFromAFileManagerItAsksAndTells() {
    const QString log = QString::fromStdString(m_.Dir().Path("installer.log"));
    auto open = [&] {
      auto* p = new QProcess;
      p->setProcessEnvironment(m_.Env());
      p->setStandardInputFile(QProcess::nullDevice());
      p->setStandardOutputFile(log);  // as a session's journal takes it: not a pipe
      p->setStandardErrorFile(log);
      p->start("sh", {QString::fromStdString(installer_)});
      return std::unique_ptr<QProcess>(p);
    };
    auto press = [&](const QString& window, const char* key) {
      dorix::test::RunTool(m_.Env(), "xdotool", {"windowfocus", "--sync", window});
      dorix::test::RunTool(m_.Env(), "xdotool", {"key", key});
    };
    std::unique_ptr<QProcess> declined = open();
    QString question = dorix::test::WaitForWindow(m_.Env(), "^Install Demo$", 60000);
    QVERIFY2(!question.isEmpty(), "no question was asked");
    press(question, "Escape");
    QVERIFY(declined->waitForFinished(30000));
    QVERIFY(!QFile::exists(QString::fromStdString(m_.App("Demo"))));
    QVERIFY(!QFile::exists(QString::fromStdString(m_.Sys("runtime"))));

    std::unique_ptr<QProcess> accepted = open();
    question = dorix::test::WaitForWindow(m_.Env(), "^Install Demo$", 60000);
    QVERIFY2(!question.isEmpty(), "no question was asked");
    press(question, "Return");
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(QString::fromStdString(m_.App("Demo", "uninstall.ini"))) && t.elapsed() < 60000)
      QTest::qWait(100);
    const QString notice = dorix::test::WaitForWindow(m_.Env(), "^Install Demo$", 60000);
    QVERIFY2(!notice.isEmpty(), "no notice after installing");
    press(notice, "Return");
    QVERIFY(accepted->waitForFinished(30000));
    QCOMPARE(accepted->exitCode(), 0);
    QVERIFY2(QString::fromUtf8(m_.Dir().Read("installer.log")).contains("Demo is installed."),
             m_.Dir().Read("installer.log").constData());
  }
};

QTEST_GUILESS_MAIN(SetupEndToEndTest)
#include "SetupEndToEndTest.moc"
