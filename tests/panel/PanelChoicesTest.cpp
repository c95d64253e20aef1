// The Screen Saver panel's choices without its window: what it offers, what it reads from
// the record and what Apply writes, on a scratch HOME.
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include "activation/ScreenSaverInstall.h"
#include "activation/WatcherAutostart.h"
#include "installer/Places.h"
#include "installer/Setup.h"
#include "panel/PanelChoices.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

using namespace dorix::panel;
using dorix::IniFile;
using dorix::test::Scratch;

// Qt Test calls init before each test function, so every test starts with its own empty scratch
// folder as HOME and shares no files with the others.
class PanelChoicesTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Scratch> dir_;

  // With no name this yields the saver folder itself, ending in a slash, which is how SaverChoices
  // and ReadPanelValues receive it below.
  std::string Sys(const std::string& name = {}) const {
    return dir_->Path("home/.local/lib/dorixsaver/" + name);
  }
  std::string Registry() const { return dir_->Path("home/.config/dorixsaver/registry.ini"); }
  std::string Desktop(const char* key) const {
    return IniFile(Registry()).ReadString("Control Panel\\desktop", key, "<none>");
  }
  // The path must lie under the scratch root, because Write takes the part after that root; mode
  // 0755 makes the script runnable.
  std::string Program(const std::string& path) {
    const std::string written = dir_->Write(path.substr(dir_->Path().size()), "#!/bin/sh\n");
    chmod(written.c_str(), 0755);
    return written;
  }

 private slots:
  void init() {
    dir_ = std::make_unique<Scratch>();
    // HOME and both XDG variables point into the scratch folder, so every path the panel code
    // derives lands there and not in the real home.
    qputenv("HOME", QByteArray::fromStdString(dir_->Path("home")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_->Path("home/.config")));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir_->Path("home/.local/share")));
    QDir().mkpath(QString::fromStdString(Sys()));
  }

  // The system folder's savers by name, whatever the ending's case; the short names that
  // lead to them and anything else left out; an active saver from elsewhere last.
  void whatIsOffered() {
    const std::string beach = Program(Sys("Beach.scr"));
    Program(Sys("aurora.SCR"));
    Program(Sys("zebra.scr"));
    // The relative target makes the short name a link to Beach.scr in the same folder.
    QCOMPARE(symlink("Beach.scr", Sys("Beach~1.scr").c_str()), 0);
    dir_->Write("home/.local/lib/dorixsaver/readme.txt", "text");
    // A folder with a saver's ending must still be left out, as must readme.txt.
    QDir().mkpath(QString::fromStdString(Sys("folder.scr")));
    const auto choices = SaverChoices(Sys(), {});
    QStringList names;
    for (const auto& c : choices) names << QString::fromStdString(c.name);
    // Names drop the ending and sort without regard to case: a byte order would put "Beach" before
    // "aurora", because 'B' sorts before 'a'.
    QCOMPARE(names, QStringList({"(None)", "aurora", "Beach", "zebra"}));
    // "(None)" always comes first and carries no program, so selecting it means no saver.
    QVERIFY(choices[0].program.empty());
    QCOMPARE(choices[2].program, beach);
    // The short name system.INI gives it is the same saver.
    QCOMPARE(ChoiceIndex(choices, Sys("Beach~1.scr")), size_t(2));
    // Both an empty program and an unknown path fall back to index 0, "(None)".
    QCOMPARE(ChoiceIndex(choices, {}), size_t(0));
    QCOMPARE(ChoiceIndex(choices, dir_->Path("elsewhere.scr")), size_t(0));

    const std::string builder = Program(dir_->Path("build/dorixsaver"));
    const auto withBuilder = SaverChoices(Sys(), builder);
    // An active saver outside the folder is appended last and named by its file name without the
    // folder.
    QCOMPARE(withBuilder.back(), (SaverChoice{"dorixsaver", builder}));
    QCOMPARE(ChoiceIndex(withBuilder, builder), withBuilder.size() - 1);
    // The active saver is already in the folder, so the list stays at the same four entries.
    QCOMPARE(SaverChoices(Sys(), beach).size(), choices.size());  // listed once
    // A folder that does not exist still yields the "(None)" entry alone.
    QCOMPARE(SaverChoices(dir_->Path("nowhere/"), {}).size(), size_t(1));
  }

  // Seconds round to the nearest minute, with at least 1 and at most 9999: 89 s is about 1.48 and
  // gives 1, while 90 s is 1.5 and rounds up to 2.
  void waitMinutes_data() {
    QTest::addColumn<uint>("seconds");
    QTest::addColumn<uint>("minutes");
    QTest::newRow("none") << 0u << 1u;
    QTest::newRow("five seconds") << 5u << 1u;
    QTest::newRow("just under a minute and a half") << 89u << 1u;
    QTest::newRow("a minute and a half") << 90u << 2u;
    QTest::newRow("ten minutes") << 600u << 10u;
    QTest::newRow("beyond the spin") << 4000000000u << 9999u;
  }

  void waitMinutes() {
    QFETCH(uint, seconds);
    QFETCH(uint, minutes);
    QCOMPARE(uint(WaitMinutes(seconds)), minutes);
  }

  void readsTheRecord() {
    // With no system.INI and no registry.ini the values are no saver, 10 minutes and no password.
    QCOMPARE(ReadPanelValues(Sys()), (PanelValues{"", 10, false}));
    const std::string beach = Program(Sys("Beach.scr"));
    // The lowercase bare name still resolves to the full path of Beach.scr in the saver folder;
    // the 300 seconds below read as 5 minutes.
    dir_->Write("home/.config/dorixsaver/system.INI", "[boot]\nSCRNSAVE.EXE=beach.scr\n");
    dir_->Write("home/.config/dorixsaver/registry.ini",
                "[Control Panel\\desktop]\nScreenSaveTimeOut=300\nScreenSaverIsSecure=1\n");
    QCOMPARE(ReadPanelValues(Sys()), (PanelValues{beach, 5, true}));
    // Turned off, or the file gone: no saver.
    IniFile(Registry()).WriteString("Control Panel\\desktop", "ScreenSaveActive", "0");
    QCOMPARE(ReadPanelValues(Sys()).program, std::string());
    IniFile(Registry()).WriteString("Control Panel\\desktop", "ScreenSaveActive", "1");
    unlink(beach.c_str());
    QCOMPARE(ReadPanelValues(Sys()).program, std::string());
  }

  // A time that is no whole number of minutes survives an Apply that leaves the minutes.
  void theWaitKeepsItsSeconds() {
    // Five seconds appear as 1 minute in the panel but are not 60 in the record.
    dir_->Write("home/.config/dorixsaver/registry.ini", "[Control Panel\\desktop]\nScreenSaveTimeOut=5\n");
    const PanelValues shown = ReadPanelValues(Sys());
    QCOMPARE(shown.waitMinutes, 1u);
    PanelValues values = shown;
    values.secure = true;
    // Apply compares the values with those shown, and only the secure flag differs, so the timeout
    // of 5 stays untouched.
    ApplyPanelValues(values, shown, {});
    QCOMPARE(Desktop("ScreenSaveTimeOut"), std::string("5"));
    QCOMPARE(Desktop("ScreenSaverIsSecure"), std::string("1"));
    // A changed wait is written in seconds: 3 × 60 = 180.
    values.waitMinutes = 3;
    ApplyPanelValues(values, shown, {});
    QCOMPARE(Desktop("ScreenSaveTimeOut"), std::string("180"));
  }

  // Choosing a saver makes it active and starts the watcher beside it, else the one given.
  void choosingASaver() {
    const std::string beach = Program(Sys("Beach.scr"));
    const std::string calls = dir_->Path("calls");
    const std::string fallback = dir_->Write(
        "build/dorixidle", "#!/bin/sh\necho fallback \"$@\" >> '" + QByteArray::fromStdString(calls) + "'\n");
    chmod(fallback.c_str(), 0755);
    const Applied first = ApplyPanelValues({beach, 10, false}, ReadPanelValues(Sys()), fallback);
    QCOMPARE(IniFile(dorix::activation::SystemIniPath()).ReadString("boot", "SCRNSAVE.EXE", ""), beach);
    QCOMPARE(Desktop("ScreenSaveActive"), std::string("1"));
    QCOMPARE(Desktop("ScreenSaveTimeOut"), std::string("600"));
    QVERIFY(first.watcher && first.watcher->status == dorix::activation::WatcherStatus::Watching);
    // No dorixidle exists in the saver folder yet, so the watcher given as fallback is started,
    // detached.
    QCOMPARE(dorix::test::ReadFile(calls), QByteArray("fallback --detach\n"));

    // A dorixidle beside the savers takes precedence over the fallback, and the autostart entry
    // then names it.
    const std::string own =
        dir_->Write("home/.local/lib/dorixsaver/dorixidle",
                    "#!/bin/sh\necho own \"$@\" >> '" + QByteArray::fromStdString(calls) + "'\n");
    chmod(own.c_str(), 0755);
    ApplyPanelValues({beach, 10, false}, ReadPanelValues(Sys()), fallback);
    QCOMPARE(dorix::test::ReadFile(calls), QByteArray("fallback --detach\nown --detach\n"));
    QVERIFY(dorix::test::ReadFile(dorix::activation::WatcherAutostartPath())
                .contains(QByteArray::fromStdString(own)));
  }

  // "(None)" gives XScreenSaver back what it had before the installed saver became its
  // choice, as that saver's installation kept it; the list keeps the saver.
  void noneGivesXScreenSaverItsChoiceBack() {
    const QByteArray before = "mode: random\nprograms: \\\n maze -root \\n\n";
    dir_->Write("home/.xscreensaver", before);
    const std::string beach = Program(Sys("Beach.scr"));
    // An installation of Beach that kept nothing yet (~/.xscreensaver came later).
    dorix::installer::Manifest record;
    record.appName = "Beach";
    record.saver = beach;
    QDir().mkpath(QString::fromStdString(dir_->Path("home/.local/share/dorixsaver/apps/Beach")));
    const std::string recordPath = dir_->Path("home/.local/share/dorixsaver/apps/Beach/uninstall.ini");
    record.Write(recordPath);

    ApplyPanelValues({beach, 10, false}, ReadPanelValues(Sys()), {});
    QVERIFY(dorix::activation::XScreenSaverChooses(dir_->Read("home/.xscreensaver").toStdString(), beach));
    const auto kept = dorix::installer::Manifest::Read(recordPath).xscreensaverBefore;
    QVERIFY(kept && kept->mode == std::optional<std::string>("random"));

    const Applied none = ApplyPanelValues({"", 10, false}, ReadPanelValues(Sys()), {});
    // Choosing "(None)" changes XScreenSaver's choice back and starts no watcher.
    QVERIFY(none.changes.xscreensaverChoice && !none.watcher);
    // The key is removed, not left empty.
    QVERIFY(!IniFile(dorix::activation::SystemIniPath()).ValueExists("boot", "SCRNSAVE.EXE"));
    QCOMPARE(Desktop("ScreenSaveActive"), std::string("0"));
    const std::string text = dir_->Read("home/.xscreensaver").toStdString();
    QCOMPARE(dorix::activation::XScreenSaverChoiceOf(text).mode, std::optional<std::string>("random"));
    // The saver's entry stays first in the programs list although it is no longer the choice.
    QVERIFY(dorix::activation::XScreenSaverEntryRuns(dorix::activation::XScreenSaverPrograms(text).front(),
                                                     beach));
    QCOMPARE(ReadPanelValues(Sys()).program, std::string());
  }

  // A, then B, then A again: XScreenSaver's choice of the user's own (mode: random) is
  // still what "(None)" gives back, or the uninstall of the saver chosen last.
  void theUsersChoiceSurvivesChoosingBackAndForth_data() {
    // The user's choice comes back either through "(None)" or through uninstalling Aurora, the
    // saver chosen last.
    QTest::addColumn<bool>("uninstall");
    QTest::newRow("(None)") << false;
    QTest::newRow("uninstall") << true;
  }
  void theUsersChoiceSurvivesChoosingBackAndForth() {
    QFETCH(bool, uninstall);
    dir_->Write("home/.xscreensaver", "mode: random\nprograms: \\\n maze -root \\n\n");
    const std::string a = Program(Sys("Aurora.scr"));
    const std::string b = Program(Sys("Beach.scr"));
    for (const auto& [name, saver] : {std::pair{"Aurora", a}, std::pair{"Beach", b}}) {
      dorix::installer::Manifest record;
      record.appName = name;
      record.saver = saver;
      const std::string folder = dir_->Path("home/.local/share/dorixsaver/apps/") + name;
      QDir().mkpath(QString::fromStdString(folder));
      record.Write(folder + "/uninstall.ini");
    }
    // Each Apply goes through ReadPanelValues again; the mode kept must stay the user's random,
    // not a mode set by an earlier choice in this loop.
    for (const std::string& chosen : {a, b, a}) {
      ApplyPanelValues({chosen, 10, false}, ReadPanelValues(Sys()), {});
      QVERIFY(dorix::activation::XScreenSaverChooses(dir_->Read("home/.xscreensaver").toStdString(), chosen));
    }
    if (uninstall) {
      // Uninstall must return 0, and its string callback does nothing here.
      QCOMPARE(
          dorix::installer::Uninstall(dir_->Path("home/.local/share/dorixsaver/apps/Aurora"),
                                      dorix::installer::Places::FromEnvironment(), [](const std::string&) {}),
          0);
    } else {
      ApplyPanelValues({"", 10, false}, ReadPanelValues(Sys()), {});
    }
    const std::string text = dir_->Read("home/.xscreensaver").toStdString();
    QCOMPARE(dorix::activation::XScreenSaverChoiceOf(text).mode, std::optional<std::string>("random"));
  }

  // "Wait" and "Password protected" reach XScreenSaver where it is the user's saver.
  void theWaitAndTheLockReachXScreenSaver() {
    dir_->Write("home/.xscreensaver", "timeout: 0:10:00\nlock: False\nmode: random\n");
    // No saver is chosen, and the wait and the lock are still written to ~/.xscreensaver.
    ApplyPanelValues({"", 25, true}, ReadPanelValues(Sys()), {});
    // 25 minutes are written as 0:25:00, and the mode line and the line order stay as they were.
    QCOMPARE(dir_->Read("home/.xscreensaver"), QByteArray("timeout: 0:25:00\nlock: True\nmode: random\n"));
  }

  // No logind runs here: the panel says so beside "Password protected".
  void theSessionThatCannotLockIsNamed() {
    // Where /run/systemd/system exists, logind may be able to lock, and the expected note would
    // not hold.
    if (QFileInfo::exists("/run/systemd/system")) QSKIP("booted with systemd: logind may answer here");
    const QString note = QString::fromStdString(LockNote());
    QVERIFY2(note.startsWith("This session cannot lock: "), qPrintable(note));
  }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(PanelChoicesTest)
#include "PanelChoicesTest.moc"
