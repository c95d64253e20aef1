#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QtTest>

#include "Travellers.h"
#include "activation/ScreenSaverInstall.h"
#include "installer/ElfRooms.h"
#include "installer/InstalledRuntime.h"
#include "installer/Launcher.h"
#include "installer/Payload.h"
#include "installer/Setup.h"
#include "platform/CarriedRuntime.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "support/TestSupport.h"

using namespace dorix::installer;
using dorix::test::MakeRuntimeAt;
using dorix::test::MakeTravellerAt;
using dorix::test::RunsHere;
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

  // A payload as the compiler lays it out: the saver (any program will do here), the
  // catalogue, the given pictures, the settings file and a module. The short name is
  // the one the builder's script gives (the saver's name when empty).
  std::string Payload(const std::string& name, const QStringList& pictures, const QByteArray& extra = {},
                      const QByteArray& saver = "My Show", const QByteArray& shortName = {}) {
    const std::string p = name + "/";
    QByteArray script =
        "[Setup]\r\nAppName=My Show\r\nAppVerName=My Show\r\nDefaultDirName={pf}\\My Show\r\n"
        "DefaultGroupName=My Show\r\n[Files]\r\n"
        "Source: \"files/1/DorixSaver.scr\"; DestDir: \"{sys}\\\"; DestName: \"My Show.scr\"\r\n"
        "Source: \"files/2/DorixSaver.001\"; DestDir: \"{sys}\\\"; Flags: uninsneveruninstall\r\n"
        "Source: \"files/3/My Show.002\"; DestDir: \"{sys}\\\"; DestName: \"My Show.002\"\r\n"
        "Source: \"files/4/MPR.DLL\"; DestDir: \"{sys}\\\"\r\n";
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
    if (saver != "My Show")
      script.replace("My Show", saver).replace("MyShow~1", shortName.isEmpty() ? saver : shortName);
    dir_->Write(p + payload::kScript, script);
    dir_->Write(p + payload::kSetupProgram, "#!/bin/sh\n");
    return dir_->Path(name);
  }

  // Everything below HOME, relative, sorted.
  QStringList Tree() const {
    QStringList all;
    QDirIterator it(QString::fromStdString(Home()),
                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) all << QDir(QString::fromStdString(Home())).relativeFilePath(it.next());
    all.sort();
    return all;
  }

  int RunInstall(const std::string& payload) {
    return Install(payload, payload + "/" + payload::kSetupProgram, Places::FromEnvironment(),
                   [this](const std::string& l) { said_ << QString::fromStdString(l); });
  }

  int RunInstall(const std::string& payload, const Places& places) {
    return Install(payload, payload + "/" + payload::kSetupProgram, places,
                   [this](const std::string& l) { said_ << QString::fromStdString(l); });
  }

  int RunUninstall(const std::string& app = {}) {
    return Uninstall(app.empty() ? App() : app, Places::FromEnvironment(),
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
    QCOMPARE(dorix::IniFile(dorix::activation::SystemIniPath()).ReadString("boot", "SCRNSAVE.EXE", ""),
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
    QVERIFY(Exists(Sys("DorixSaver.001")));  // never uninstalled
    QVERIFY(!Exists(Sys("MPR.DLL")));        // a module goes with the last saver that carries it
    QVERIFY(Exists(App("sample/mine.jpg")));
    QVERIFY(!dorix::registry::KeyExists("Software\\Quillon\\My Show"));
    QVERIFY(!dorix::IniFile(dorix::activation::SystemIniPath()).ValueExists("boot", "SCRNSAVE.EXE"));
    QCOMPARE(dir_->Read("home/.xscreensaver"), QByteArray("programs:\t\\\n  maze -root \\n\nlock: False\n"));

    said_.clear();
    QCOMPARE(RunUninstall(), int(kSetupDone));  // again: nothing to do, nothing harmed
    QVERIFY(said_.join('\n').contains("Nothing to uninstall"));
    QVERIFY(Exists(App("sample/mine.jpg")));
  }

  // The folders it made go once empty, up to HOME: what stays is the user's, the settings
  // and the catalogue (system.INI, left with nothing of the saver's, goes).
  void uninstallingLeavesOnlyWhatStays() {
    QCOMPARE(RunInstall(Payload("p", {"sun.jpg"})), int(kSetupDone));
    const QByteArray uninstall = dir_->Read("home/.local/share/applications/My Show/Uninstall.desktop");
    QVERIFY2(
        uninstall.contains("Exec=\"" + QByteArray::fromStdString(App("unins000.exe")) + "\" \"--ask\"\n"),
        uninstall);
    QCOMPARE(RunUninstall(), int(kSetupDone));
    QCOMPARE(Tree(), QStringList({".config", ".config/dorixsaver", ".config/dorixsaver/registry.ini",
                                  ".local", ".local/lib", ".local/lib/dorixsaver",
                                  ".local/lib/dorixsaver/DorixSaver.001", ".xscreensaver"}));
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

  // Two savers carry the modules: they go with the last of them.
  void aSharedModuleStaysWhileAnotherSaverUsesIt() {
    const QByteArray module = "Source: \"files/9/mpegdll.dll\"; DestDir: \"{sys}\\\"\r\n";
    dir_->Write("a/files/9/mpegdll.dll", "module");
    dir_->Write("b/files/9/mpegdll.dll", "module");
    QCOMPARE(RunInstall(Payload("a", {}, module)), int(kSetupDone));
    QCOMPARE(RunInstall(Payload("b", {}, module, "Other")), int(kSetupDone));
    QCOMPARE(RunUninstall(), int(kSetupDone));
    QVERIFY(Exists(Sys("mpegdll.dll")) && Exists(Sys("MPR.DLL")) && !Exists(Sys("My Show.scr")) &&
            Exists(Sys("Other.scr")));
    QCOMPARE(Uninstall(Home(".local/share/dorixsaver/apps/Other"), Places::FromEnvironment(),
                       [](const std::string&) {}),
             int(kSetupDone));
    QVERIFY(!Exists(Sys("mpegdll.dll")) && !Exists(Sys("MPR.DLL")) && !Exists(Sys("Other.scr")));
  }

  // The watcher the payload carries lies beside the saver, starts with every session and,
  // now, in the background; the uninstall takes it and its start away again.
  void theIdleWatcherComesAndGoesWithTheSaver() {
    const QByteArray watcher = "Source: \"files/9/dorixidle\"; DestDir: \"{sys}\\\"\r\n";
    const std::string calls = dir_->Path("calls");
    dir_->Write("p/files/9/dorixidle",
                "#!/bin/sh\necho \"$@\" >> '" + QByteArray::fromStdString(calls) + "'\nexit 0\n");
    QCOMPARE(RunInstall(Payload("p", {"sun.jpg"}, watcher)), int(kSetupDone));
    const QByteArray entry = dir_->Read("home/.config/autostart/dorixidle.desktop");
    QVERIFY2(entry.contains("\nExec=\"" + QByteArray::fromStdString(Sys("dorixidle")) + "\"\n"), entry);
    QCOMPARE(dorix::test::ReadFile(calls), QByteArray("--detach\n"));
    QVERIFY2(said_.join('\n').contains("The idle watcher runs now"), qPrintable(said_.join('\n')));
    QCOMPARE(dorix::registry::ReadString("Control Panel\\desktop", "ScreenSaveActive"),
             std::optional<std::string>("1"));

    QCOMPARE(RunUninstall(), int(kSetupDone));
    QVERIFY(!Exists(Sys("dorixidle")));
    QVERIFY(!Exists(Home(".config/autostart/dorixidle.desktop")));
  }

  // Another saver still active keeps the watcher's start; the last one takes it.
  void theWatchersStartStaysWhileASaverIsActive() {
    const QByteArray watcher = "Source: \"files/9/dorixidle\"; DestDir: \"{sys}\\\"\r\n";
    for (const char* p : {"a", "b"})
      dir_->Write(std::string(p) + "/files/9/dorixidle", "#!/bin/sh\nexit 0\n");
    QCOMPARE(RunInstall(Payload("a", {}, watcher)), int(kSetupDone));
    QCOMPARE(RunInstall(Payload("b", {}, watcher, "Other")), int(kSetupDone));
    // The user makes the first one active again.
    dorix::IniFile(dorix::activation::SystemIniPath())
        .WriteString("boot", "SCRNSAVE.EXE", Sys("My Show.scr"));
    QCOMPARE(Uninstall(Home(".local/share/dorixsaver/apps/Other"), Places::FromEnvironment(),
                       [](const std::string&) {}),
             int(kSetupDone));
    QVERIFY(Exists(Home(".config/autostart/dorixidle.desktop")) && Exists(Sys("dorixidle")));
    QCOMPARE(RunUninstall(), int(kSetupDone));
    QVERIFY(!Exists(Home(".config/autostart/dorixidle.desktop")) && !Exists(Sys("dorixidle")));
  }

  // XScreenSaver's choice before the saver is kept in its record and given back on
  // uninstall, whichever of two savers goes first.
  void xscreensaverChoiceComesBack_data() {
    QTest::addColumn<bool>("laterFirst");
    QTest::newRow("the later saver first") << true;
    QTest::newRow("the earlier saver first") << false;
  }

  void xscreensaverChoiceComesBack() {
    QFETCH(bool, laterFirst);
    const QByteArray before =
        "mode:\t\trandom\nselected:\t1\nprograms:\t\\\n  maze -root \\n\\\n  xflame -root \\n\n";
    dir_->Write("home/.xscreensaver", before);
    QCOMPARE(RunInstall(Payload("a", {})), int(kSetupDone));
    const Manifest first = Manifest::Read(App(kManifestName));
    QVERIFY(first.xscreensaverBefore);
    QCOMPARE(first.xscreensaverBefore->mode, std::optional<std::string>("random"));
    QCOMPARE(first.xscreensaverBefore->selected, std::optional<std::string>("1"));
    QCOMPARE(first.xscreensaverBefore->selectedEntry, std::string("xflame -root"));
    QVERIFY(dorix::activation::XScreenSaverChooses(dir_->Read("home/.xscreensaver").toStdString(),
                                                   Sys("My Show.scr")));

    QCOMPARE(RunInstall(Payload("b", {}, {}, "Other")), int(kSetupDone));
    const std::string other = Home(".local/share/dorixsaver/apps/Other");
    QVERIFY(dorix::activation::XScreenSaverChooses(dir_->Read("home/.xscreensaver").toStdString(),
                                                   Sys("Other.scr")));
    // Installing again keeps what was there before the first installing.
    QCOMPARE(RunInstall(Payload("b2", {}, {}, "Other")), int(kSetupDone));
    QVERIFY(dorix::activation::XScreenSaverEntryRuns(
        Manifest::Read(other + "/" + kManifestName).xscreensaverBefore->selectedEntry, Sys("My Show.scr")));

    const auto drop = [this](const std::string& app) {
      return Uninstall(app, Places::FromEnvironment(), [](const std::string&) {});
    };
    if (laterFirst) {
      QCOMPARE(drop(other), int(kSetupDone));
      QVERIFY(dorix::activation::XScreenSaverChooses(dir_->Read("home/.xscreensaver").toStdString(),
                                                     Sys("My Show.scr")));
      QCOMPARE(drop(App()), int(kSetupDone));
    } else {
      QCOMPARE(drop(App()), int(kSetupDone));
      // The later one now keeps what the earlier one kept.
      QCOMPARE(Manifest::Read(other + "/" + kManifestName).xscreensaverBefore, first.xscreensaverBefore);
      QCOMPARE(drop(other), int(kSetupDone));
    }
    QCOMPARE(dir_->Read("home/.xscreensaver"), before);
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

  // HOME or XDG_DATA_HOME reached through a link: the uninstaller, which finds itself by
  // its real path, still knows its own files and takes them all.
  void placesThroughALink_data() {
    QTest::addColumn<QString>("variable");
    QTest::newRow("HOME") << "HOME";
    QTest::newRow("XDG_DATA_HOME") << "XDG_DATA_HOME";
  }

  void placesThroughALink() {
    QFETCH(QString, variable);
    const std::string real = variable == "HOME" ? Home() : Home(".local/share");
    QDir().mkpath(QString::fromStdString(real));
    const std::string link = dir_->Path("link");
    QVERIFY(symlink(real.c_str(), link.c_str()) == 0);
    qputenv(variable.toUtf8(), QByteArray::fromStdString(link));
    if (variable == "HOME") {
      qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(link + "/.config"));
      qputenv("XDG_DATA_HOME", QByteArray::fromStdString(link + "/.local/share"));
    }
    QCOMPARE(RunInstall(Payload("p", {"sun.jpg"})), int(kSetupDone));
    QVERIFY(Exists(App("sample/sun.jpg")));
    QCOMPARE(RunUninstall(), int(kSetupDone));  // by its real path, as /proc/self/exe gives it
    QVERIFY2(!said_.join('\n').contains("Kept"), qPrintable(said_.join('\n')));
    for (const auto& f : {Sys("My Show.scr"), App("sample/sun.jpg"), App(), Home("Desktop/My Show.desktop")})
      QVERIFY2(!Exists(f), f.c_str());
  }

  // A record changed by someone else, and a desktop folder that is HOME itself: only
  // what an installation lays down, where it lays it, goes.
  void tamperedRecordRemovesOnlyItsOwn() {
    dir_->Write("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/\"\n");
    QCOMPARE(RunInstall(Payload("p", {"sun.jpg"})), int(kSetupDone));
    QVERIFY(Exists(Home("My Show.desktop")));  // the launcher on the desktop, which is HOME
    dir_->Write("home/.bashrc", "mine");
    dir_->Write("home/notes.desktop", "[Desktop Entry]\nType=Application\nName=Notes\nExec=gedit\n");
    dir_->Write("home/Documents/secret.txt", "mine");
    QVERIFY(symlink(Home("Documents").c_str(), App("sample/link").c_str()) == 0);
    dir_->Write("home/.local/lib/dorixsaver/sub/deep.txt", "mine");
    const std::string record = App(kManifestName);
    dorix::IniFile ini(record);
    int n = 100;
    for (const auto& f : {Home(".bashrc"), Home("notes.desktop"), App("sample/link/secret.txt"),
                          Sys("sub/deep.txt"), Sys("../../../.bashrc"), Home("Documents/secret.txt")})
      ini.WriteString("Files", std::to_string(++n), f);
    ini.WriteString("Folders", "100", Home("Documents"));
    QCOMPARE(RunUninstall(), int(kSetupDone));
    for (const auto& f :
         {Home(".bashrc"), Home("notes.desktop"), Home("Documents/secret.txt"), Sys("sub/deep.txt")})
      QVERIFY2(Exists(f), f.c_str());
    QVERIFY(!Exists(Home("My Show.desktop")) && !Exists(Sys("My Show.scr")) &&
            !Exists(App("sample/sun.jpg")));
    QVERIFY(said_.join('\n').contains("Left alone (outside this installation's places): " +
                                      QString::fromStdString(Home(".bashrc"))));
    QVERIFY(said_.join('\n').contains("Left alone (a launcher this installation did not lay down)"));
  }

  // An uninstaller copied out of its installation's folder has no places of its own.
  void aRecordOutsideTheInstallationsIsRefused() {
    QCOMPARE(RunInstall(Payload("p", {"sun.jpg"})), int(kSetupDone));
    dir_->Write("home/elsewhere/" + std::string(kManifestName),
                "[Files]\n1=" + QByteArray::fromStdString(Home("elsewhere/mine.txt")) + "\n");
    dir_->Write("home/elsewhere/mine.txt", "mine");
    QCOMPARE(RunUninstall(Home("elsewhere")), int(kPayloadRefused));
    QVERIFY(Exists(Home("elsewhere/mine.txt")));
  }

  // ~/.xscreensaver the user made read-only: installed and uninstalled all the same, with
  // a warning, and nothing names the saver once it is gone.
  void readOnlyXScreenSaverFile() {
    const std::string xscreensaver = Home(".xscreensaver");
    const QByteArray before = dir_->Read("home/.xscreensaver");
    chmod(xscreensaver.c_str(), 0444);
    QCOMPARE(RunInstall(Payload("p", {"sun.jpg"})), int(kSetupDone));
    QVERIFY2(said_.join('\n').contains("Warning: Unable to write to " + QString::fromStdString(xscreensaver)),
             qPrintable(said_.join('\n')));
    QVERIFY(Exists(Home("Desktop/My Show.desktop")));
    QCOMPARE(RunUninstall(), int(kSetupDone));
    QVERIFY(!dorix::registry::KeyExists("Software\\Quillon\\My Show"));
    QVERIFY(!dorix::IniFile(dorix::activation::SystemIniPath()).ValueExists("boot", "SCRNSAVE.EXE"));
    QVERIFY(!Exists(App()));
    QCOMPARE(dir_->Read("home/.xscreensaver"), before);
  }

  // "Beach" and "beach" have one registry key: the second upgrades the first in place,
  // and the saver finds its pictures where the key says.
  void namesEqualButForCaseAreOneSaver() {
    QCOMPARE(RunInstall(Payload("a", {"sun.jpg"}, {}, "Beach")), int(kSetupDone));
    QCOMPARE(RunInstall(Payload("b", {"sea.jpg"}, {}, "beach")), int(kSetupDone));
    const std::string apps = Home(".local/share/dorixsaver/apps/");
    QVERIFY(Exists(apps + "Beach/sample/sea.jpg") && !Exists(apps + "Beach/sample/sun.jpg"));
    QVERIFY(!Exists(apps + "beach"));
    QVERIFY(Exists(Sys("beach.scr")) && !Exists(Sys("Beach.scr")) && !Exists(Sys("Beach.002")));
    QCOMPARE(dorix::registry::ReadString("Software\\Quillon\\beach", ""),
             std::optional<std::string>(apps + "Beach"));
    QCOMPARE(dorix::IniFile(dorix::activation::SystemIniPath()).ReadString("boot", "SCRNSAVE.EXE", ""),
             Sys("beach.scr"));
    QCOMPARE(dir_->Read("home/.xscreensaver").count("-root"), 2);  // maze and the one saver
    QVERIFY(!Exists(Home(".local/share/applications/Beach")));
    QCOMPARE(RunUninstall(apps + "Beach"), int(kSetupDone));
    QVERIFY(!Exists(apps + "Beach") && !Exists(Sys("beach.scr")));
    QVERIFY(!dorix::registry::KeyExists("Software\\Quillon\\Beach"));
  }

  // Two long names with one first short name: the second takes the next free one, so
  // that uninstalling the first leaves the second the active saver.
  void shortNamesDoNotCollide() {
    QCOMPARE(RunInstall(Payload("a", {}, {}, "My Photo Show", "MyPhot~1")), int(kSetupDone));
    QCOMPARE(RunInstall(Payload("b", {}, {}, "My Photo Shoot", "MyPhot~1")), int(kSetupDone));
    QCOMPARE(dorix::IniFile(dorix::activation::SystemIniPath()).ReadString("boot", "SCRNSAVE.EXE", ""),
             Sys("MyPhot~2.scr"));
    char target[256] = {};
    QVERIFY(readlink(Sys("MyPhot~2.scr").c_str(), target, sizeof target - 1) > 0);
    QCOMPARE(std::string(target), std::string("My Photo Shoot.scr"));
    QCOMPARE(RunUninstall(Home(".local/share/dorixsaver/apps/My Photo Show")), int(kSetupDone));
    QVERIFY(!Exists(Sys("MyPhot~1.scr")) && Exists(Sys("MyPhot~2.scr")));
    QCOMPARE(dorix::IniFile(dorix::activation::SystemIniPath()).ReadString("boot", "SCRNSAVE.EXE", ""),
             Sys("MyPhot~2.scr"));
    // Installed again, it keeps its own short name.
    QCOMPARE(RunInstall(Payload("c", {}, {}, "My Photo Shoot", "MyPhot~1")), int(kSetupDone));
    QCOMPARE(dorix::IniFile(dorix::activation::SystemIniPath()).ReadString("boot", "SCRNSAVE.EXE", ""),
             Sys("MyPhot~2.scr"));
    QVERIFY(!Exists(Sys("MyPhot~1.scr")));
  }

  // sudo keeping the user's HOME: refused with the reason, nothing written.
  void homeOfAnotherUserIsRefused() {
    QVERIFY(chown(Home().c_str(), 65534, 65534) == 0);
    QCOMPARE(RunInstall(Payload("p", {"sun.jpg"})), int(kWrongUser));
    QVERIFY2(said_.join('\n').contains("belongs to"), qPrintable(said_.join('\n')));
    QCOMPARE(Tree(), QStringList{".xscreensaver"});
    QCOMPARE(RunUninstall(), int(kWrongUser));
  }

  // Media come out 0644 and programs 0755, whatever modes and umask they came with.
  void modes() {
    const std::string payload = Payload("p", {"private.jpg", "open.jpg"});
    chmod((payload + "/files/5/private.jpg").c_str(), 0600);
    chmod((payload + "/files/6/open.jpg").c_str(), 0777);
    chmod((payload + "/files/1/DorixSaver.scr").c_str(), 0700);
    const mode_t mask = umask(077);
    const int status = RunInstall(payload);
    umask(mask);
    QCOMPARE(status, int(kSetupDone));
    for (const auto& [file, mode] : {std::pair{App("sample/private.jpg"), 0644u},
                                     {App("sample/open.jpg"), 0644u},
                                     {Sys("My Show.scr"), 0755u},
                                     {Sys("My Show.002"), 0644u}}) {
      struct stat st {};
      QVERIFY(stat(file.c_str(), &st) == 0);
      QCOMPARE(st.st_mode & 0777, mode);
    }
  }

  // A write that fails part way (here the desktop's launcher) leaves nothing of a new
  // installation: not the files, the registry value, system.INI's entry nor XScreenSaver's.
  void aFailedInstallLeavesNothing() {
    QDir().mkpath(QString::fromStdString(Home("Desktop")));
    chmod(Home("Desktop").c_str(), 0555);
    const QStringList before = Tree();
    const QByteArray xscreensaver = dir_->Read("home/.xscreensaver");
    QCOMPARE(RunInstall(Payload("p", {"sun.jpg"})), int(kSetupFailed));
    QVERIFY2(said_.join('\n').contains("Nothing was installed."), qPrintable(said_.join('\n')));
    QCOMPARE(Tree(), before);
    QCOMPARE(dir_->Read("home/.xscreensaver"), xscreensaver);
  }

  // A second saver whose installation fails part way takes back only what it laid: the
  // first saver's files, its modules in {sys} (which the second replaces as it goes),
  // system.INI and registry.ini are as they were, byte for byte.
  void aSecondSaverThatFailsLeavesTheFirstAsItWas() {
    QCOMPARE(RunInstall(Payload("a", {"sun.jpg"}, {}, "Show A")), int(kSetupDone));
    const std::string modules = "home/.local/lib/dorixsaver/";
    const std::vector<std::string> kept = {modules + "Show A.scr", modules + "MPR.DLL",
                                           modules + "DorixSaver.001", "home/.config/dorixsaver/system.INI",
                                           "home/.config/dorixsaver/registry.ini"};
    std::vector<QByteArray> before;
    for (const auto& f : kept) before.push_back(dir_->Read(f));
    const QStringList tree = Tree();
    const std::string b = Payload("b", {"sea.jpg"}, {}, "Show B");
    dir_->Write("b/files/4/MPR.DLL", "the second saver's module");
    chmod(Home("Desktop").c_str(), 0555);
    QCOMPARE(RunInstall(b), int(kSetupFailed));
    chmod(Home("Desktop").c_str(), 0755);
    for (size_t i = 0; i < kept.size(); ++i) QVERIFY2(dir_->Read(kept[i]) == before[i], kept[i].c_str());
    QCOMPARE(Tree(), tree);
  }

  // "Below a folder" is below it, never beside it under a longer name.
  void belowMeansBelow_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("below");
    QTest::newRow("inside") << "/h/apps/Show"
                            << "/h/apps" << true;
    QTest::newRow("deeper") << "/h/apps/Show/sample/a.jpg"
                            << "/h/apps" << true;
    QTest::newRow("the folder itself") << "/h/apps"
                                       << "/h/apps" << false;
    QTest::newRow("a longer sibling") << "/h/apps-x"
                                      << "/h/apps" << false;
    QTest::newRow("inside a longer sibling") << "/h/apps-x/Show"
                                             << "/h/apps" << false;
    QTest::newRow("below the root") << "/h"
                                    << "/" << true;
  }
  void belowMeansBelow() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, below);
    QCOMPARE(IsBelow(path.toStdString(), folder.toStdString()), below);
  }

  // An uninstaller whose folder lies beside the installations' folder, under a longer
  // name, is no installation's and removes nothing.
  void anUninstallerBesideTheInstallationsIsRefused() {
    QCOMPARE(RunInstall(Payload("p", {"sun.jpg"})), int(kSetupDone));
    const std::string beside = Home(".local/share/dorixsaver/apps-x/My Show");
    QDir().mkpath(QString::fromStdString(beside));
    QVERIFY(QFile::copy(QString::fromStdString(App("uninstall.ini")),
                        QString::fromStdString(beside + "/uninstall.ini")));
    QCOMPARE(RunUninstall(beside), int(kPayloadRefused));
    QVERIFY(Exists(Sys("My Show.scr")) && Exists(App("sample/sun.jpg")));
  }

  // An upgrade that fails part way keeps an uninstaller that takes away the old and the
  // new alike.
  void aFailedUpgradeKeepsAWorkingUninstaller() {
    QCOMPARE(RunInstall(Payload("v1", {"sun.jpg"})), int(kSetupDone));
    chmod(Home("Desktop").c_str(), 0555);
    QCOMPARE(RunInstall(Payload("v2", {"sun.jpg", "new.jpg"})), int(kSetupFailed));
    QVERIFY(Exists(App("sample/new.jpg")) && Exists(App("unins000.exe")));
    chmod(Home("Desktop").c_str(), 0755);
    QCOMPARE(RunUninstall(), int(kSetupDone));
    QVERIFY(!Exists(App()) && !Exists(Sys("My Show.scr")) && !Exists(Home("Desktop/My Show.desktop")));
  }

  // A payload's runtime: laid into {sys} once per version and shared, every carried
  // program and the uninstaller bound to it, and gone with the last saver that uses it.
  void theRuntimeIsLaidOnceAndGoesWithTheLastSaver() {
    auto withRuntime = [&](const std::string& name, const QByteArray& saver,
                           const std::string& version) -> std::string {
      const std::string payload = Payload(name, {"sun.jpg"}, {}, saver);
      if (MakeTravellerAt(*dir_, name + "/files/1/DorixSaver.scr", "runtime/" + version + "/lib").empty())
        return {};
      if (MakeTravellerAt(*dir_, name + "/" + payload::kSetupProgram, "runtime/" + version + "/lib").empty())
        return {};
      MakeRuntimeAt(*dir_, name + "/runtime/" + version, RunsHere::Yes);
      return payload;
    };
    const std::string v1 = Sys("runtime/v1");
    QCOMPARE(RunInstall(withRuntime("a", "Show A", "v1")), int(kSetupDone));
    QCOMPARE(BoundLibraries(Sys("Show A.scr")), v1 + "/lib");
    const std::string uninstallerA = Home(".local/share/dorixsaver/apps/Show A/unins000.exe");
    QCOMPARE(BoundLibraries(uninstallerA), v1 + "/lib");
    QCOMPARE(Manifest::Read(Home(".local/share/dorixsaver/apps/Show A/uninstall.ini")).runtime, v1);
    // Bound, the uninstaller starts on the runtime wherever it lies.
    QProcess uninstaller;
    uninstaller.start(QString::fromStdString(uninstallerA), {});
    QVERIFY(uninstaller.waitForFinished());
    QCOMPARE(QString::fromUtf8(uninstaller.readAllStandardOutput()).section('\n', 2, 2),
             QString::fromStdString(v1));
    QVERIFY(RuntimeComplete(v1));
    // The plain module (no room) stays as it came.
    QVERIFY(BoundLibraries(Sys("MPR.DLL")).empty());

    struct stat first {};
    stat((v1 + "/runtime.ini").c_str(), &first);
    QCOMPARE(RunInstall(withRuntime("b", "Show B", "v1")), int(kSetupDone));
    struct stat again {};
    stat((v1 + "/runtime.ini").c_str(), &again);
    QCOMPARE(again.st_ino, first.st_ino);  // the same copy, not laid again
    QCOMPARE(BoundLibraries(Sys("Show B.scr")), v1 + "/lib");

    said_.clear();
    QCOMPARE(RunUninstall(Home(".local/share/dorixsaver/apps/Show A")), int(kSetupDone));
    QVERIFY(RuntimeComplete(v1));  // Show B still runs on it
    QCOMPARE(RunUninstall(Home(".local/share/dorixsaver/apps/Show B")), int(kSetupDone));
    QVERIFY2(said_.join('\n').contains("Removed the runtime " + QString::fromStdString(v1)),
             qPrintable(said_.join('\n')));
    QVERIFY(!Exists(Sys("runtime")));
  }

  // An upgrade to another runtime leaves the earlier one to nobody: it goes. A runtime
  // that a module in {sys} is still bound to stays, though no record names it.
  void anUpgradeTakesTheOldRuntimeAlong() {
    auto withRuntime = [&](const std::string& name, const std::string& version) -> std::string {
      const std::string payload = Payload(name, {"sun.jpg"});
      if (MakeTravellerAt(*dir_, name + "/files/1/DorixSaver.scr", "runtime/" + version + "/lib").empty())
        return {};
      MakeRuntimeAt(*dir_, name + "/runtime/" + version, RunsHere::No);
      return payload;
    };
    QCOMPARE(RunInstall(withRuntime("v1", "v1")), int(kSetupDone));
    QVERIFY(RuntimeComplete(Sys("runtime/v1")));
    // What a killed installation left, and a damaged copy of the next version.
    QDir().mkpath(QString::fromStdString(Sys("runtime/.v2.partial-abcdef")));
    MakeRuntimeAt(*dir_, "home/.local/lib/dorixsaver/runtime/v2", RunsHere::No);
    QFile::remove(QString::fromStdString(Sys("runtime/v2/lib/libc.so.6")));
    QVERIFY(!RuntimeComplete(Sys("runtime/v2")));
    QCOMPARE(RunInstall(withRuntime("v2", "v2")), int(kSetupDone));
    QVERIFY(RuntimeComplete(Sys("runtime/v2")));
    QCOMPARE(BoundLibraries(Sys("My Show.scr")), Sys("runtime/v2/lib"));
    QVERIFY(!Exists(Sys("runtime/v1")) && !Exists(Sys("runtime/.v2.partial-abcdef")));

    // A module another saver's installer bound to v3 keeps v3.
    MakeRuntimeAt(*dir_, "home/.local/lib/dorixsaver/runtime/v3", RunsHere::No);
    QVERIFY(!MakeTravellerAt(*dir_, "home/.local/lib/dorixsaver/dorixidle", "x").empty());
    QCOMPARE(QString::fromStdString(BindToRuntime(Sys("dorixidle"), Sys("runtime/v3/lib"))), QString());
    QCOMPARE(RunUninstall(), int(kSetupDone));
    QVERIFY(!Exists(Sys("runtime/v2")));
    QVERIFY(RuntimeComplete(Sys("runtime/v3")));
  }

  // A new installation that fails takes the runtime it laid away again; the SoundFont of
  // a MIDI show joins a runtime that lacks it.
  void aFailedInstallationTakesItsRuntimeAlong() {
    auto withRuntime = [&](const std::string& name, bool soundFont) -> std::string {
      const std::string payload = Payload(name, {"sun.jpg"});
      if (MakeTravellerAt(*dir_, name + "/files/1/DorixSaver.scr", "runtime/v1/lib").empty()) return {};
      MakeRuntimeAt(*dir_, name + "/runtime/v1", RunsHere::No);
      if (soundFont) dir_->Write(name + "/runtime/v1/" + dorix::platform::carried::kSoundFont, "sf2");
      return payload;
    };
    QDir().mkpath(QString::fromStdString(Home("Desktop")));
    chmod(Home("Desktop").c_str(), 0555);
    QCOMPARE(RunInstall(withRuntime("p", false)), int(kSetupFailed));
    QVERIFY(!Exists(Sys("runtime/v1")));
    chmod(Home("Desktop").c_str(), 0755);
    QCOMPARE(RunInstall(withRuntime("p", false)), int(kSetupDone));
    QVERIFY(!Exists(Sys(std::string("runtime/v1/") + dorix::platform::carried::kSoundFont)));
    QCOMPARE(RunInstall(withRuntime("q", true)), int(kSetupDone));
    QCOMPARE(dir_->Read("home/.local/lib/dorixsaver/runtime/v1/" +
                        std::string(dorix::platform::carried::kSoundFont)),
             QByteArray("sf2"));
  }
};

QTEST_GUILESS_MAIN(SetupTest)
#include "SetupTest.moc"
