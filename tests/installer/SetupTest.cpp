#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include "installer/Launcher.h"
#include "installer/Payload.h"
#include "installer/Setup.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/ScreenSaverInstall.h"
#include "support/TestSupport.h"

using namespace dorix::installer;
using dorix::test::Scratch;

// The setup program's work, on payloads laid out by hand, into a scratch HOME.
class SetupTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Scratch> dir_;
  QStringList said_;

  std::string Home(const std::string& rel = {}) const { return dir_->Path("home/" + rel); }
  std::string Sys(const std::string& name) const { return Home(".local/lib/dorixsaver/" + name); }
  std::string App(const std::string& rel = {}) const {
    return Home(".local/share/dorixsaver/apps/My Show" + (rel.empty() ? "" : "/" + rel));
  }
  bool Exists(const std::string& path) const {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
  }

  // A payload as the compiler lays it out: the saver (any file will do here), the
  // catalogue, the given pictures, the settings file and the modules.
  std::string Payload(const std::string& name, const QStringList& pictures, const QByteArray& extra = {},
                      const QByteArray& saver = "My Show") {
    const std::string p = name + "/";
    QByteArray script =
        "[Setup]\r\nAppName=My Show\r\nAppVerName=My Show\r\nDefaultDirName={pf}\\My Show\r\n"
        "DefaultGroupName=My Show\r\n[Files]\r\n"
        "Source: \"files/1/DorixSaver.scr\"; DestDir: \"{sys}\\\"; DestName: \"My Show.scr\"\r\n"
        "Source: \"files/2/DorixSaver.001\"; DestDir: \"{sys}\\\"; Flags: uninsneveruninstall\r\n"
        "Source: \"files/3/My Show.002\"; DestDir: \"{sys}\\\"; DestName: \"My Show.002\"\r\n"
        "Source: \"files/4/MPR.DLL\"; DestDir: \"{sys}\\\"; Flags: uninsneveruninstall\r\n";
    dir_->Write(p + "files/1/DorixSaver.scr", "#!/bin/sh\n");
    chmod(dir_->Path(p + "files/1/DorixSaver.scr").c_str(), 0755);
    dir_->Write(p + "files/2/DorixSaver.001", "[Arc Wiping]\n");
    dir_->Write(p + "files/3/" + saver.toStdString() + ".002", "[Pictures]\n");
    dir_->Write(p + "files/4/MPR.DLL", "module");
    int n = 5;
    for (const auto& picture : pictures) {
      const std::string rel = "files/" + std::to_string(n++) + "/" + picture.toStdString();
      dir_->Write(p + rel, "picture");
      script += "Source: \"" + QByteArray::fromStdString(rel) + "\"; DestDir: \"{app}\\sample\"\r\n";
    }
    script += extra;
    script +=
        "[Registry]\r\nRoot: HKCU; Subkey: \"Software\\Quillon\\My Show\"; ValueType: string; ValueName: "
        "\"\"; "
        "ValueData: {app}; flags: uninsdeletekey\r\n"
        "[INI]\r\nFilename: \"{win}\\system.INI\"; Section: \"boot\"; Key: \"SCRNSAVE.EXE\"; String: "
        "\"{sys}\\MyShow~1.scr\"\r\n"
        "[Icons]\r\nName: \"{group}\\My Show\"; Filename: \"{sys}\\My Show.scr\"\r\n"
        "Name: \"{userdesktop}\\My Show\"; Filename: \"{sys}\\My Show.scr\"\r\n"
        "Name: \"{group}\\Uninstall\"; Filename: \"{app}\\unins000.exe\"\r\n";
    if (saver != "My Show") script.replace("My Show", saver).replace("MyShow~1", saver);
    dir_->Write(p + payload::kScript, script);
    dir_->Write(p + payload::kSetupProgram, "#!/bin/sh\n");
    return dir_->Path(name);
  }

  int RunInstall(const std::string& payload) {
    return Install(payload, payload + "/" + payload::kSetupProgram, Places::FromEnvironment(),
                   [this](const std::string& l) { said_ << QString::fromStdString(l); });
  }

  int RunUninstall() {
    return Uninstall(App(), Places::FromEnvironment(),
                     [this](const std::string& l) { said_ << QString::fromStdString(l); });
  }

 private slots:
  void init() {
    dir_ = std::make_unique<Scratch>();
    said_.clear();
    qputenv("HOME", QByteArray::fromStdString(dir_->Path("home")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Home(".config")));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Home(".local/share")));
    dir_->Write("home/.xscreensaver", "programs:\t\\\n  maze -root \\n\nlock: False\n");
  }

  void installsAndUninstalls() {
    QCOMPARE(RunInstall(Payload("p", {"sun.jpg", "sea.gif"})), int(kSetupDone));
    for (const auto& f :
         {Sys("My Show.scr"), Sys("DorixSaver.001"), Sys("My Show.002"), Sys("MPR.DLL"),
          App("sample/sun.jpg"), App("sample/sea.gif"), App("unins000.exe"),
          Home(".local/share/applications/My Show/My Show.desktop"),
          Home(".local/share/applications/My Show/Uninstall.desktop"), Home("Desktop/My Show.desktop")})
      QVERIFY2(Exists(f), f.c_str());
    struct stat st {};
    stat(Sys("My Show.scr").c_str(), &st);
    QCOMPARE(st.st_mode & 0777, 0755u);
    QCOMPARE(dorix::registry::ReadString("Software\\Quillon\\My Show", ""),
             std::optional<std::string>(App()));
    QCOMPARE(dorix::IniFile(dorix::platform::SystemIniPath()).ReadString("boot", "SCRNSAVE.EXE", ""),
             Sys("MyShow~1.scr"));
    // The short name leads to the saver, as it would on the system it was made for.
    char target[256] = {};
    QVERIFY(readlink(Sys("MyShow~1.scr").c_str(), target, sizeof target - 1) > 0);
    QCOMPARE(std::string(target), std::string("My Show.scr"));
    QVERIFY(dir_->Read("home/.xscreensaver")
                .contains("'" + QByteArray::fromStdString(Sys("My Show.scr")) + "' -root"));
    const QByteArray launcher = dir_->Read("home/Desktop/My Show.desktop");
    QVERIFY2(launcher.contains("Exec=\"" + QByteArray::fromStdString(Sys("My Show.scr")) + "\"\n"), launcher);
    QVERIFY(said_.join('\n').contains("is installed."));

    // The user adds a picture of their own beside the installed ones.
    dir_->Write("home/.local/share/dorixsaver/apps/My Show/sample/mine.jpg", "mine");
    QCOMPARE(RunUninstall(), int(kSetupDone));
    for (const auto& f : {Sys("My Show.scr"), Sys("My Show.002"), Sys("MyShow~1.scr"), App("sample/sun.jpg"),
                          App("unins000.exe"), App(kManifestName), Home("Desktop/My Show.desktop"),
                          Home(".local/share/applications/My Show")})
      QVERIFY2(!Exists(f), f.c_str());
    QVERIFY(Exists(Sys("DorixSaver.001")) && Exists(Sys("MPR.DLL")));  // never uninstalled
    QVERIFY(Exists(App("sample/mine.jpg")));
    QVERIFY(!dorix::registry::KeyExists("Software\\Quillon\\My Show"));
    QVERIFY(!dorix::IniFile(dorix::platform::SystemIniPath()).ValueExists("boot", "SCRNSAVE.EXE"));
    QCOMPARE(dir_->Read("home/.xscreensaver"), QByteArray("programs:\t\\\n  maze -root \\n\nlock: False\n"));

    said_.clear();
    QCOMPARE(RunUninstall(), int(kSetupDone));  // again: nothing to do, nothing harmed
    QVERIFY(said_.join('\n').contains("Nothing to uninstall"));
    QVERIFY(Exists(App("sample/mine.jpg")));
  }

  void installingAgainUpgrades() {
    QCOMPARE(RunInstall(Payload("v1", {"sun.jpg", "old.jpg"})), int(kSetupDone));
    QCOMPARE(RunInstall(Payload("v2", {"sun.jpg", "new.jpg"})), int(kSetupDone));
    QVERIFY(Exists(App("sample/new.jpg")) && Exists(App("sample/sun.jpg")));
    QVERIFY(!Exists(App("sample/old.jpg")));
    QCOMPARE(dir_->Read("home/.xscreensaver").count("-root"), 2);  // maze and ours, once
    QCOMPARE(RunUninstall(), int(kSetupDone));
    QVERIFY(!Exists(App()));
  }

  // Two savers carry the music module: it goes with the last of them.
  void aSharedModuleStaysWhileAnotherSaverUsesIt() {
    const QByteArray module = "Source: \"files/9/mpegdll.dll\"; DestDir: \"{sys}\\\"\r\n";
    dir_->Write("a/files/9/mpegdll.dll", "module");
    dir_->Write("b/files/9/mpegdll.dll", "module");
    QCOMPARE(RunInstall(Payload("a", {}, module)), int(kSetupDone));
    QCOMPARE(RunInstall(Payload("b", {}, module, "Other")), int(kSetupDone));
    QCOMPARE(RunUninstall(), int(kSetupDone));
    QVERIFY(Exists(Sys("mpegdll.dll")) && !Exists(Sys("My Show.scr")) && Exists(Sys("Other.scr")));
    QCOMPARE(Uninstall(Home(".local/share/dorixsaver/apps/Other"), Places::FromEnvironment(),
                       [](const std::string&) {}),
             int(kSetupDone));
    QVERIFY(!Exists(Sys("mpegdll.dll")) && !Exists(Sys("Other.scr")));
  }

  // A payload that reaches outside itself installs nothing.
  void refusals_data() {
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("link");  // a link placed in the payload
    QTest::addColumn<QString>("reason");
    QTest::newRow("link") << QByteArray() << "files/5/evil.jpg"
                          << "holds a link";
    QTest::newRow("climbing source") << QByteArray("Source: \"files/../../x\"; DestDir: \"{app}\"\r\n") << ""
                                     << "outside the payload";
    QTest::newRow("absolute source") << QByteArray("Source: \"/etc/passwd\"; DestDir: \"{app}\"\r\n") << ""
                                     << "outside the payload";
    QTest::newRow("climbing destination")
        << QByteArray("Source: \"files/1/DorixSaver.scr\"; DestDir: \"{app}\\..\"\r\n") << ""
        << "climbs out";
  }

  void refusals() {
    QFETCH(QByteArray, extra);
    QFETCH(QString, link);
    QFETCH(QString, reason);
    const std::string payload = Payload("p", {}, extra);
    if (!link.isEmpty()) {
      QDir().mkpath(QString::fromStdString(payload + "/files/5"));
      QVERIFY(symlink("/etc/passwd", (payload + "/" + link.toStdString()).c_str()) == 0);
    }
    QCOMPARE(RunInstall(payload), int(kPayloadRefused));
    QVERIFY2(said_.join('\n').contains(reason), qPrintable(said_.join('\n')));
    QVERIFY(!Exists(Home(".local")) && !Exists(Home(".config")));
  }

  // A launcher starts exactly the file it names, whatever its name holds.
  void launcherEscapes_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("exec");
    QTest::newRow("blanks") << "/h/My Show.scr" << true << "Exec=\"/h/My Show.scr\"";
    QTest::newRow("shell characters") << "/h/a\"$`b.scr" << true << "Exec=\"/h/a\\\\\"\\\\$\\\\`b.scr\"";
    QTest::newRow("field code") << "/h/100%d.scr" << true << "Exec=\"/h/100%%d.scr\"";
    QTest::newRow("backslash") << "/h/a\\b.scr" << true << "Exec=\"/h/a\\\\\\\\b.scr\"";
    QTest::newRow("a file to open") << "/h/readme.txt" << false << "Exec=xdg-open \"/h/readme.txt\"";
  }

  void launcherEscapes() {
    QFETCH(QString, target);
    QFETCH(bool, runs);
    QFETCH(QString, exec);
    const QString entry = QString::fromStdString(DesktopEntry("My\nShow", target.toStdString(), runs));
    QVERIFY2(entry.split('\n').contains(exec), qPrintable(entry));
    QVERIFY2(entry.contains("\nName=My\\nShow\n"), qPrintable(entry));
  }

  // A program whose library this machine lacks: named, with its package, and nothing installed.
  void missingLibrariesInstallNothing() {
    const std::string payload = Payload("p", {"sun.jpg"});
    QFile::remove(QString::fromStdString(payload + "/files/1/DorixSaver.scr"));
    QVERIFY(QFile::copy(NEEDS_GONE, QString::fromStdString(payload + "/files/1/DorixSaver.scr")));
    dir_->Write("p/" + std::string(payload::kPackages), "[Packages]\nlibtest_gone.so=libtestgone1\n");
    QCOMPARE(RunInstall(payload), int(kLibrariesMissing));
    const QString out = said_.join('\n');
    QVERIFY2(out.contains("libtest_gone.so (Debian package libtestgone1)"), qPrintable(out));
    QVERIFY2(out.contains("sudo apt-get install libtestgone1"), qPrintable(out));
    QVERIFY(!Exists(Home(".local")) && !Exists(Home(".config")));
  }
};

QTEST_GUILESS_MAIN(SetupTest)
#include "SetupTest.moc"
