// Savers whose names are shell code, installed by the real setup program as a plain user
// and chosen in the real XScreenSaver daemon (xscreensaver-command -select): each one
// starts as its installed program, no name runs anything else, and after the
// uninstallers ~/.xscreensaver is what it was, the user's selection included.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include "activation/ScreenSaverInstall.h"
#include "support/PlainUser.h"
#include "support/TestSupport.h"

using dorix::test::BuildDir;
using dorix::test::PlainUser;
using dorix::test::Xvfb;

namespace {

// The user's starting file. The last check compares the file byte for byte with this text, so the
// uninstallers must restore its tabs, continuation lines and selection exactly.
const char kXScreenSaver[] =
    "mode:\t\tone\n"
    "selected:\t1\n"
    "timeout:\t1:00:00\n"
    "lock:\t\tFalse\n"
    "splash:\t\tFalse\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
    "-\t\t\t\txflame -root\t\t\t\t    \\n\n";

// Names the builder lets through: it removes only \ / : * ? " < > |.
const char* const kNames[] = {
    "Beach", "Mom's Photos", "x'$(cd;touch PWN1)'", "a`cd;touch PWN2`b", "x=y z", "semi; colon & bang! ~%",
};

// The pids of the user's processes running the program.
QList<int> Running(uint uid, const std::string& program) {
  // Only numeric /proc entries are processes. The owner comes from stat of the entry, and the exe
  // link must equal program exactly.
  QList<int> pids;
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
    bool number = false;
    pid.toInt(&number);
    if (!number) continue;
    struct stat st {};
    // A process that ends between listing and stat fails stat and is skipped.
    if (stat(("/proc/" + pid.toStdString()).c_str(), &st) != 0 || st.st_uid != uid) continue;
    if (QFile::symLinkTarget("/proc/" + pid + "/exe").toStdString() == program) pids << pid.toInt();
  }
  return pids;
}

}  // namespace

class XScreenSaverEndToEndTest : public QObject {
  Q_OBJECT

  PlainUser user_;
  Xvfb x_;
  QProcessEnvironment env_;

  // With no rel the result ends in a slash, e.g. home + "/".
  std::string Home(const std::string& rel = {}) const { return user_.Home().toStdString() + "/" + rel; }

  // Runs a program as the user to its end: its exit status, its output in out.
  int RunAsUser(const QString& program, const QStringList& args, QString* out = nullptr) {
    const QStringList command = user_.Command(program, args);
    QProcess p;
    p.setProcessEnvironment(env_);
    p.setWorkingDirectory(user_.Home());
    p.start(command.front(), command.mid(1));
    // After a kill, the second wait lets the exit status settle; a killed run reports -1.
    if (!p.waitForFinished(60000)) p.kill();
    p.waitForFinished();
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  // A payload as the compiler lays it out, with the real saver program, in the user's
  // home; its setup program's path.
  QString Payload(int n, const std::string& name) {
    // Each payload gets its own numbered folder, payloads/1/ to payloads/6/.
    const std::string dir = Home("payloads/" + std::to_string(n) + "/");
    // The short name is what the INI entry writes as SCRNSAVE.EXE.
    const std::string shortName = dorix::activation::ShortFileName(name + ".scr");
    QDir().mkpath(QString::fromStdString(dir + "files/1"));
    QDir().mkpath(QString::fromStdString(dir + "files/2"));
    QDir().mkpath(QString::fromStdString(dir + "files/3"));
    // Hard links to the copies in home share one file between all payloads. Any failure returns an
    // empty path, which the test rejects.
    if (link(Home("DorixSaver.scr").c_str(), (dir + "files/1/DorixSaver.scr").c_str()) != 0 ||
        link(Home("dorixsetup").c_str(), (dir + "dorixsetup").c_str()) != 0)
      return {};
    auto write = [](const std::string& path, const QByteArray& text) {
      QFile f(QString::fromStdString(path));
      return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    write(dir + "files/2/DorixSaver.001", "[Arc Wiping]\nLeft=1\n");
    write(dir + "files/3/" + name + ".002", "[Set]\nImageInterval=1\n");
    const QByteArray n8 = QByteArray::fromStdString(name);
    // Lines end in CRLF. The name goes into the app name, folders, registry key, destination file
    // name and icon, so each shell-code name reaches every place the setup program handles names.
    write(dir + "setup.iss",
          "[Setup]\r\nAppName=" + n8 + "\r\nAppVerName=" + n8 + "\r\nDefaultDirName={pf}\\" + n8 +
              "\r\nDefaultGroupName=" + n8 +
              "\r\n[Files]\r\n"
              "Source: \"files/1/DorixSaver.scr\"; DestDir: \"{sys}\\\"; DestName: \"" +
              n8 +
              ".scr\"\r\n"
              "Source: \"files/2/DorixSaver.001\"; DestDir: \"{sys}\\\"; Flags: uninsneveruninstall\r\n"
              "Source: \"files/3/" +
              n8 +
              ".002\"; DestDir: \"{sys}\\\"\r\n"
              "[Registry]\r\nRoot: HKCU; Subkey: \"Software\\Quillon\\" +
              n8 +
              "\"; ValueType: string; ValueName: \"\"; ValueData: {app}; flags: uninsdeletekey\r\n"
              "[INI]\r\nFilename: \"{win}\\system.INI\"; Section: \"boot\"; Key: \"SCRNSAVE.EXE\"; String: "
              "\"{sys}\\" +
              QByteArray::fromStdString(shortName) +
              "\"\r\n"
              "[Icons]\r\nName: \"{group}\\" +
              n8 + "\"; Filename: \"{sys}\\" + n8 + ".scr\"\r\n");
    return QString::fromStdString(dir + "dorixsetup");
  }

 private slots:
  void initTestCase() {
    QVERIFY2(user_.Ready(), qPrintable(user_.Error()));
    QVERIFY2(x_.Start(640, 480), qPrintable(x_.Error()));
    // The user's environment plus the Xvfb display, the xcb platform, a silent audio driver and a
    // short PATH.
    env_ = user_.Environment();
    env_.insert("DISPLAY", x_.Display());
    env_.insert("QT_QPA_PLATFORM", "xcb");
    env_.insert("SDL_AUDIODRIVER", "dummy");
    env_.insert("PATH", "/usr/bin:/bin");
    // Copies in home are what Payload links to.
    QVERIFY(QFile::copy(QString::fromStdString(BuildDir() + "/DorixSaver.scr"),
                        QString::fromStdString(Home("DorixSaver.scr"))));
    QVERIFY(QFile::copy(QString::fromStdString(BuildDir() + "/Compile/dorixsetup"),
                        QString::fromStdString(Home("dorixsetup"))));
    QFile f(QString::fromStdString(Home(".xscreensaver")));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(kXScreenSaver) > 0);
    f.close();
  }

  void savesStartUnderXScreenSaverAndNothingElseRuns() {
    int n = 0;
    for (const char* name : kNames) QVERIFY(!Payload(++n, name).isEmpty());
    // Files written by the test become the user's before the setup programs run as that user.
    QVERIFY(user_.Give(user_.Home()));
    // n is advanced inside the call, so setups run in kNames order and the last name is installed
    // last.
    for (n = 0; n < static_cast<int>(std::size(kNames));) {
      QString out;
      QCOMPARE(RunAsUser(QString::fromStdString(Home("payloads/" + std::to_string(++n) + "/dorixsetup")), {},
                         &out),
               0);
      QVERIFY2(out.contains("Added to XScreenSaver's programs"), qPrintable(out));
    }
    const QByteArray installed = dorix::test::ReadFile(Home(".xscreensaver"));
    const auto programs = dorix::activation::XScreenSaverPrograms(installed.toStdString());
    // The user chose xflame; the saver installed last is XScreenSaver's one choice now.
    const auto selected = dorix::activation::XScreenSaverSelected(installed.toStdString());
    // The selected index points into programs, and that entry must begin with the last name in
    // quotes.
    QVERIFY(selected &&
            programs[size_t(*selected)].find("\"" + std::string(std::end(kNames)[-1]) + "\"") == 0);
    QVERIFY(installed.startsWith("mode:\t\tone\n"));

    const QStringList daemon = user_.Command("xscreensaver", {"-no-splash"});
    QProcess xscreensaver;
    xscreensaver.setProcessEnvironment(env_);
    xscreensaver.setWorkingDirectory(user_.Home());
    xscreensaver.start(daemon.front(), daemon.mid(1));
    QVERIFY(xscreensaver.waitForStarted());
    QElapsedTimer up;
    up.start();
    while (RunAsUser("xscreensaver-command", {"-time"}) != 0 && up.elapsed() < 20000) QTest::qWait(200);

    QStringList failures;
    for (const char* name : kNames) {
      const std::string program = Home(".local/lib/dorixsaver/" + std::string(name) + ".scr");
      size_t index = 0;
      while (index < programs.size() && programs[index].find("\"" + std::string(name) + "\"") != 0) ++index;
      if (index == programs.size()) {
        failures << QString("%1 is not in the list").arg(name);
        continue;
      }
      // -select counts from 1.
      RunAsUser("xscreensaver-command", {"-select", QString::number(index + 1)});
      QElapsedTimer t;
      t.start();
      while (Running(user_.Uid(), program).isEmpty() && t.elapsed() < 20000) QTest::qWait(100);
      if (Running(user_.Uid(), program).isEmpty()) failures << QString("%1 did not start").arg(name);
    }
    // The daemon gets 10 s to exit before it is killed, and its error output goes with any failure
    // message.
    RunAsUser("xscreensaver-command", {"-deactivate"});
    RunAsUser("xscreensaver-command", {"-exit"});
    if (!xscreensaver.waitForFinished(10000)) xscreensaver.kill();
    QVERIFY2(failures.isEmpty(),
             qPrintable(failures.join('\n') + "\n" + xscreensaver.readAllStandardError()));
    // Each of these files would be in home only if shell code in a name had run.
    for (const char* pwned : {"PWN1", "PWN2"})
      QVERIFY2(!QFile::exists(QString::fromStdString(Home(pwned))), pwned);

    // Every installation's uninstaller runs as the user and must exit with 0 before the file is
    // compared.
    for (const char* name : kNames) {
      QString out;
      QCOMPARE(RunAsUser(QString::fromStdString(
                             Home(".local/share/dorixsaver/apps/" + std::string(name) + "/unins000.exe")),
                         {}, &out),
               0);
    }
    QCOMPARE(dorix::test::ReadFile(Home(".xscreensaver")), QByteArray(kXScreenSaver));
  }
};

QTEST_GUILESS_MAIN(XScreenSaverEndToEndTest)
#include "XScreenSaverEndToEndTest.moc"
