#include <sys/stat.h>

#include <QProcess>
#include <QtTest>

#include "activation/ScreenSaverInstall.h"
#include "activation/WatcherAutostart.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

using namespace dorix::activation;

namespace {

// As XScreenSaver writes its file: the list continues line by line with "\n\".
const char kXScreenSaver[] =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "selected:\t2\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
    "-\t\t\t\txflame -root\t\t\t\t    \\n\n"
    "\n"
    "pointerPollTime:\t0:00:05\n";

const char kProgram[] = "/home/u/.local/lib/dorixsaver/My Show.scr";
const char kEntry[] = "\"My Show\"  '/home/u/.local/lib/dorixsaver/My Show.scr' -root";

std::vector<std::string> Programs(const QString& text) {
  return XScreenSaverPrograms(text.toStdString());
}

}  // namespace

class ScreenSaverInstallTest : public QObject {
  Q_OBJECT

  std::unique_ptr<dorix::test::Scratch> dir_;

 private slots:
  void init() {
    dir_ = std::make_unique<dorix::test::Scratch>();
    qputenv("HOME", QByteArray::fromStdString(dir_->Path("home")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_->Path("home/.config")));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir_->Path("home/.local/share")));
  }

  // Whatever shape the list has, ours comes first, the user's entries and their choice
  // stay as they were, and taking ours out gives back the file byte for byte.
  void programsList_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("added");  // empty: not pinned here
    const QString e = kEntry;
    const QString full = kXScreenSaver;
    QTest::newRow("XScreenSaver's own file") << full
                                             << QString(full)
                                                    .replace("programs:\t", "programs:\t" + e + " \\n\\\n\t")
                                                    .replace("selected:\t2", "selected:\t3");
    QTest::newRow("CRLF") << QString(full).replace("\n", "\r\n") << "";
    QTest::newRow("missing") << "timeout:\t0:10:00\n"
                             << "timeout:\t0:10:00\nprograms:\\\n\t" + e + "\n";
    QTest::newRow("missing, no last line break") << "timeout:\t0:10:00"
                                                 << "timeout:\t0:10:00\nprograms:\\\n\t" + e;
    QTest::newRow("empty file") << ""
                                << "programs:\\\n\t" + e + "\n";
    QTest::newRow("one program on the line")
        << "programs: maze -root\nselected: 0\nlock: False\n"
        << "programs:\t" + e + " \\n\\\n maze -root\nselected: 1\nlock: False\n";
    QTest::newRow("two on one line") << "selected: 1\nprograms: maze -root \\n xflame -root\n"
                                     << "";
    QTest::newRow("empty list") << "programs:\nlock: False\n"
                                << "programs:\t" + e + " \\n\\\n\nlock: False\n";
    QTest::newRow("empty list, last line") << "lock: False\nprograms:"
                                           << "lock: False\nprograms:\t" + e + " \\n\\\n";
    QTest::newRow("list of blanks") << "programs: \\\n   \\n\\\n  \\n\nselected: 0\n"
                                    << "";
    QTest::newRow("carriage return, no line break") << "lock: False\r"
                                                    << "lock: False\r\nprograms:\\\n\t" + e;
    QTest::newRow("selection written oddly") << "selected: 007\nprograms: maze -root\n"
                                             << "selected: 007\nprograms:\t" + e + " \\n\\\n maze -root\n";
    QTest::newRow("nothing selected") << "selected: -1\nprograms: \\\n maze -root \\n\\\n xflame -root\n"
                                      << "";
  }

  void programsList() {
    QFETCH(QString, before);
    QFETCH(QString, added);
    const std::string with = WithXScreenSaverProgram(before.toStdString(), kProgram);
    if (!added.isEmpty()) QCOMPARE(QString::fromStdString(with), added);
    const auto was = Programs(before);
    auto now = Programs(QString::fromStdString(with));
    QVERIFY(!now.empty());
    QCOMPARE(QString::fromStdString(now.front()), QString(kEntry));
    now.erase(now.begin());
    QCOMPARE(now, was);
    const auto selected = XScreenSaverSelected(before.toStdString());
    if (selected && *selected >= 0) {
      QCOMPARE(XScreenSaverSelected(with), std::optional<int>(*selected + 1));
      if (*selected < int(was.size()))
        QCOMPARE(Programs(QString::fromStdString(with))[size_t(*selected + 1)], was[size_t(*selected)]);
    } else {
      QCOMPARE(XScreenSaverSelected(with), selected);
    }
    QCOMPARE(WithXScreenSaverProgram(with, kProgram), with);  // listed once
    QCOMPARE(QString::fromStdString(WithoutXScreenSaverProgram(with, kProgram)), before);
    QCOMPARE(WithoutXScreenSaverProgram(before.toStdString(), kProgram), before.toStdString());
  }

  // Two savers in and out again, the later one first.
  void twoSaversComeAndGo() {
    const std::string other = "/home/u/.local/lib/dorixsaver/Other.scr";
    for (const std::string& before :
         {std::string(kXScreenSaver), std::string("lock: False\n"), std::string("programs: maze -root\n")}) {
      const std::string one = WithXScreenSaverProgram(before, kProgram);
      const std::string two = WithXScreenSaverProgram(one, other);
      QCOMPARE(Programs(QString::fromStdString(two)).size(),
               Programs(QString::fromStdString(before)).size() + 2);
      QCOMPARE(WithoutXScreenSaverProgram(two, other), one);
      QCOMPARE(WithoutXScreenSaverProgram(one, kProgram), before);
    }
  }

  // After XScreenSaver rewrote its file, our entry is found on its own line wherever it
  // is; the selection keeps its meaning, and points nowhere once its entry went.
  void movedEntry_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("after");
    QTest::newRow("before ours") << 0 << 0;
    QTest::newRow("ours") << 1 << -1;
    QTest::newRow("after ours") << 2 << 1;
  }

  void movedEntry() {
    QFETCH(int, selected);
    QFETCH(int, after);
    const std::string text = "selected: " + std::to_string(selected) +
                             "\nprograms:\t\\\n  maze -root \\n\\\n  " + kEntry +
                             " \\n\\\n  xflame -root \\n\nlock: False\n";
    const std::string without = WithoutXScreenSaverProgram(text, kProgram);
    QCOMPARE(without, "selected: " + std::to_string(after) +
                          "\nprograms:\t\\\n  maze -root \\n\\\n  xflame -root \\n\nlock: False\n");
  }

  void removingTheLastEntryEndsTheListBeforeIt() {
    const std::string text =
        "programs:\t\\\n  maze -root \\n\\\n  \"a b\"  '/x/a b.scr' -root \\n\nlock: False\n";
    QCOMPARE(WithoutXScreenSaverProgram(text, "/x/a b.scr"),
             std::string("programs:\t\\\n  maze -root \\n\nlock: False\n"));
    QCOMPARE(WithoutXScreenSaverProgram(text, "/x/other.scr"), text);
    const std::string alone = "programs:\t\\\n  \"a b\"  '/x/a b.scr' -root\nlock: False\n";
    QCOMPARE(WithoutXScreenSaverProgram(alone, "/x/a b.scr"), std::string("programs:\t\nlock: False\n"));
  }

  // What /bin/sh receives once XScreenSaver has undone the file's escapes is exactly the
  // path: run here through the shell as XScreenSaver runs it ("exec command").
  void entryReachesTheShellAsThePath_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Beach";
    QTest::newRow("blanks") << "My  Show ";
    QTest::newRow("apostrophe") << "Mom's Photos";
    QTest::newRow("command substitution") << "x'$(cd;touch PWN)'";
    QTest::newRow("backticks") << "a`touch PWN`b";
    QTest::newRow("backslashes") << "a\\'b\\\\n";
    QTest::newRow("equals") << "x=y z";
    QTest::newRow("shell words") << "a;b&c|d>e<f!g#h{i}~j*k?";
  }

  void entryReachesTheShellAsThePath() {
    QFETCH(QString, name);
    const std::string folder = dir_->Path("bin/");
    const std::string program = folder + name.toStdString() + ".scr";
    const std::string log = dir_->Path("ran.log");
    dir_->Write("bin/" + name.toStdString() + ".scr", "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > \"$LOG\"\n");
    chmod(program.c_str(), 0755);
    const std::string file = WithXScreenSaverProgram("programs: maze -root\n", program);
    const auto programs = XScreenSaverPrograms(file);
    QVERIFY(!programs.empty());
    // The label in double quotes, then the command.
    const std::string entry = programs.front();
    QVERIFY(entry.starts_with('"'));
    const std::string command = entry.substr(entry.find('"', 1) + 1);
    QProcess sh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LOG", QString::fromStdString(log));
    env.insert("HOME", QString::fromStdString(dir_->Path()));
    sh.setProcessEnvironment(env);
    sh.setWorkingDirectory(QString::fromStdString(dir_->Path()));
    sh.start("/bin/sh", {"-c", QString::fromStdString("exec " + command)});
    QVERIFY(sh.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(dir_->Read("ran.log")), QString::fromStdString(program + "|-root|"));
    QVERIFY(!QFile::exists(QString::fromStdString(dir_->Path("PWN"))));
  }

  void aPathWithALineBreakIsNotListed() {
    QVERIFY(!XScreenSaverEntry("/x/a\nb.scr"));
    QCOMPARE(WithXScreenSaverProgram("programs: maze -root\n", "/x/a\nb.scr"),
             std::string("programs: maze -root\n"));
  }

  void activeSaverAndBack() {
    dir_->Write("home/.xscreensaver", kXScreenSaver);
    const SaverChanges made = MakeActiveSaver({kProgram, "/home/u/.local/lib/dorixsaver/MyShow~1.scr"});
    QVERIFY(made.systemIni && made.xscreensaver && made.warning.empty());
    QCOMPARE(dorix::IniFile(SystemIniPath()).ReadString("boot", "SCRNSAVE.EXE", ""),
             std::string("/home/u/.local/lib/dorixsaver/MyShow~1.scr"));
    QVERIFY(dir_->Read("home/.xscreensaver").contains(kEntry));
    const SaverChanges gone =
        ForgetSaver(kProgram, "/home/u/.local/lib/dorixsaver/MyShow~1.scr", made.choiceBefore);
    QVERIFY(gone.systemIni && gone.xscreensaver && gone.xscreensaverChoice);
    QCOMPARE(dir_->Read("home/.xscreensaver"), QByteArray(kXScreenSaver));
    QVERIFY(!dorix::IniFile(SystemIniPath()).ValueExists("boot", "SCRNSAVE.EXE"));
  }

  // A file the user made read-only is left alone with a warning; system.INI still changes.
  void readOnlyXScreenSaverFile() {
    const std::string path = dir_->Write("home/.xscreensaver", kXScreenSaver);
    chmod(path.c_str(), 0444);
    const SaverChanges made = MakeActiveSaver({kProgram});
    QVERIFY(made.systemIni && !made.xscreensaver && !made.xscreensaverChoice && !made.choiceBefore);
    QVERIFY2(
        QString::fromStdString(made.warning).contains("Unable to write to " + QString::fromStdString(path)),
        made.warning.c_str());
    const SaverChanges gone = ForgetSaver(kProgram);
    QVERIFY(gone.systemIni && !gone.xscreensaver);
    QVERIFY(!dorix::IniFile(SystemIniPath()).ValueExists("boot", "SCRNSAVE.EXE"));
    QCOMPARE(dir_->Read("home/.xscreensaver"), QByteArray(kXScreenSaver));
  }

  void anotherActiveSaverStays() {
    MakeActiveSaver({"/a/Other.scr"});
    QVERIFY(
        !QFile::exists(QString::fromStdString(XScreenSaverPath())));  // not XScreenSaver's user: no file made
    QVERIFY(!ForgetSaver(kProgram).systemIni);
    QCOMPARE(dorix::IniFile(SystemIniPath()).ReadString("boot", "SCRNSAVE.EXE", ""),
             std::string("/a/Other.scr"));
  }

  // Made XScreenSaver's one choice, whatever the file said before, and given back byte for
  // byte: a mode or a selection the file did not have goes again.
  void xscreensaverChoice_data() {
    QTest::addColumn<QString>("before");
    const QString full = kXScreenSaver;
    QTest::newRow("XScreenSaver's own file, no mode") << full;
    QTest::newRow("random") << QString(full).replace("selected:\t2\n", "mode:\t\trandom\nselected:\t2\n");
    QTest::newRow("one, a disabled entry")
        << QString(full).replace("selected:\t2\n", "mode: one\nselected:\t2\n");
    QTest::newRow("off, the mode last") << QString(full) + "mode:   off  \n";
    QTest::newRow("CRLF") << QString(full).replace("\n", "\r\n");
    QTest::newRow("no selection, no mode") << "lock: False\nprograms: maze -root\n";
    QTest::newRow("selection written oddly") << "mode: blank\nselected: 007\nprograms: maze -root\n";
    QTest::newRow("no list") << "lock: False\n";
    QTest::newRow("empty file") << "";
  }

  void xscreensaverChoice() {
    QFETCH(QString, before);
    dir_->Write("home/.xscreensaver", before.toUtf8());
    const SaverChanges made = MakeActiveSaver({kProgram});
    QVERIFY2(made.xscreensaverChoice && made.warning.empty(), made.warning.c_str());
    const std::string chosen = dir_->Read("home/.xscreensaver").toStdString();
    QVERIFY(XScreenSaverChooses(chosen, kProgram));
    QCOMPARE(XScreenSaverChoiceOf(chosen).mode, std::optional<std::string>("one"));
    QCOMPARE(XScreenSaverChoiceOf(chosen).selected, std::optional<std::string>("0"));
    QCOMPARE(QString::fromStdString(XScreenSaverPrograms(chosen).front()), QString(kEntry));
    QVERIFY(made.choiceBefore);
    QCOMPARE(*made.choiceBefore, XScreenSaverChoiceOf(before.toStdString()));
    // Made active again: nothing more to keep.
    const SaverChanges again = MakeActiveSaver({kProgram});
    QVERIFY(!again.choiceBefore && !again.xscreensaverChoice);
    QCOMPARE(dir_->Read("home/.xscreensaver").toStdString(), chosen);

    const SaverChanges gone = ForgetSaver(kProgram, {}, made.choiceBefore);
    QVERIFY(gone.xscreensaverChoice);
    QCOMPARE(QString::fromUtf8(dir_->Read("home/.xscreensaver")), before);
  }

  // A choice the user made since is theirs: the uninstall takes only our entry away.
  void aChoiceTheUserMadeSinceStays() {
    const std::string before = "mode: random\nselected: 1\nprograms: \\\n maze -root \\n\\\n xflame -root\n";
    dir_->Write("home/.xscreensaver", QByteArray::fromStdString(before));
    const SaverChanges made = MakeActiveSaver({kProgram});
    std::string text = dir_->Read("home/.xscreensaver").toStdString();
    // The user picks xflame (now 2, behind ours) in XScreenSaver's settings.
    text.replace(text.find("selected: 0"), 11, "selected: 2");
    dir_->Write("home/.xscreensaver", QByteArray::fromStdString(text));
    const SaverChanges gone = ForgetSaver(kProgram, {}, made.choiceBefore);
    QVERIFY(gone.xscreensaver && !gone.xscreensaverChoice);
    QCOMPARE(dir_->Read("home/.xscreensaver").toStdString(),
             std::string("mode: one\nselected: 1\nprograms: \\\n maze -root \\n\\\n xflame -root\n"));
  }

  // Entries added since do not move the choice given back to another one.
  void theEarlierChoiceIsFoundByWhatItRuns() {
    const std::string before = "mode: one\nselected: 0\nprograms: \\\n maze -root \\n\\\n xflame -root\n";
    dir_->Write("home/.xscreensaver", QByteArray::fromStdString(before));
    const SaverChanges made = MakeActiveSaver({kProgram});
    std::string text = dir_->Read("home/.xscreensaver").toStdString();
    text.insert(text.find(" maze -root"), " xmatrix -root \\n\\\n");  // between ours and maze
    dir_->Write("home/.xscreensaver", QByteArray::fromStdString(text));
    ForgetSaver(kProgram, {}, made.choiceBefore);
    const std::string after = dir_->Read("home/.xscreensaver").toStdString();
    QCOMPARE(XScreenSaverChoiceOf(after).selected, std::optional<std::string>("1"));
    QCOMPARE(XScreenSaverChoiceOf(after).selectedEntry, std::string("maze -root"));
    QCOMPARE(XScreenSaverChoiceOf(after).mode, std::optional<std::string>("one"));
  }

  // ScreenSaveActive becomes 1; the time and the password flag stay as the user has them.
  void theUsersDesktopValuesStay() {
    const std::string registry = dir_->Write(
        "home/.config/dorixsaver/registry.ini",
        "[Control Panel\\desktop]\nScreenSaveTimeOut=120\nScreenSaverIsSecure=1\nScreenSaveActive=0\n");
    MakeActiveSaver({kProgram});
    const dorix::IniFile ini(registry);
    QCOMPARE(ini.ReadString("Control Panel\\desktop", "ScreenSaveActive", ""), std::string("1"));
    QCOMPARE(ini.ReadString("Control Panel\\desktop", "ScreenSaveTimeOut", ""), std::string("120"));
    QCOMPARE(ini.ReadString("Control Panel\\desktop", "ScreenSaverIsSecure", ""), std::string("1"));
    // A registry of its own for a new user: only ScreenSaveActive, the watcher's defaults
    // stand for the rest.
    dir_->Write("home/.config/dorixsaver/registry.ini", "");
    MakeActiveSaver({kProgram});
    QCOMPARE(dir_->Read("home/.config/dorixsaver/registry.ini"),
             QByteArray("[Control Panel\\desktop]\nScreenSaveActive=1\n"));
  }

  // The watcher's autostart entry comes with the active saver and goes once none is left;
  // one of the user's own under its name (turning it off) is never touched.
  void autostartEntry() {
    const std::string watcher = dir_->Path("lib/dorixidle");
    MakeActiveSaver({"/a/Other.scr", {}, watcher});
    const SaverChanges made = MakeActiveSaver({kProgram, {}, watcher});
    QVERIFY(!made.autostart);  // there already
    const QByteArray entry = dorix::test::ReadFile(WatcherAutostartPath());
    QCOMPARE(QString::fromStdString(WatcherAutostartPath()),
             QString::fromStdString(dir_->Path("home/.config/autostart/dorixidle.desktop")));
    QVERIFY(IsOurWatcherAutostart(entry.toStdString()));
    QVERIFY2(entry.contains("\nExec=\"" + QByteArray::fromStdString(watcher) + "\"\n"), entry);

    // Another saver is active now: the entry stays for it.
    dorix::IniFile(SystemIniPath()).WriteString("boot", "SCRNSAVE.EXE", "/a/Other.scr");
    QVERIFY(!ForgetSaver(kProgram).autostart);
    QVERIFY(QFile::exists(QString::fromStdString(WatcherAutostartPath())));
    const SaverChanges last = ForgetSaver("/a/Other.scr");
    QVERIFY(last.systemIni && last.autostart);
    QVERIFY(!QFile::exists(QString::fromStdString(WatcherAutostartPath())));

    const QByteArray own = "[Desktop Entry]\nType=Application\nExec=dorixidle\nHidden=true\n";
    dir_->Write("home/.config/autostart/dorixidle.desktop", own);
    const SaverChanges mine = MakeActiveSaver({kProgram, {}, watcher});
    QVERIFY(!mine.autostart && !mine.warning.empty());
    QVERIFY(!StartWatcherFor(watcher));
    ForgetSaver(kProgram);
    QCOMPARE(dorix::test::ReadFile(WatcherAutostartPath()), own);
  }

  // With the last saver gone, what making savers active wrote goes too: ScreenSaveActive=1,
  // an empty [boot], a system.INI left empty, the autostart entry and the folder made for
  // it. The user's own settings, sections and folders stay.
  void theLastSaverPutsBackWhatWasOurs() {
    const std::string watcher = dir_->Path("lib/dorixidle");
    const std::string config = dir_->Path("home/.config/");
    MakeActiveSaver({kProgram, {}, watcher});
    QVERIFY(QFile::exists(QString::fromStdString(WatcherAutostartPath())));
    ForgetSaver(kProgram);
    QVERIFY(!QFile::exists(QString::fromStdString(SystemIniPath())));
    QVERIFY(!QFile::exists(QString::fromStdString(config + "autostart")));
    QVERIFY(!dorix::IniFile(config + "dorixsaver/registry.ini").SectionExists("Control Panel\\desktop"));

    // A folder that was there stays, empty as it was; so do the user's values and sections.
    QDir().mkpath(QString::fromStdString(config + "autostart"));
    dir_->Write("home/.config/dorixsaver/registry.ini",
                "[Control Panel\\desktop]\nScreenSaveTimeOut=120\nScreenSaverIsSecure=1\n");
    dir_->Write("home/.config/dorixsaver/system.INI", "[drivers]\nwave=mmdrv.dll\n");
    MakeActiveSaver({kProgram, {}, watcher});
    ForgetSaver(kProgram);
    QVERIFY(QFileInfo(QString::fromStdString(config + "autostart")).isDir());
    QVERIFY(!QFile::exists(QString::fromStdString(WatcherAutostartPath())));
    QCOMPARE(dir_->Read("home/.config/dorixsaver/registry.ini"),
             QByteArray("[Control Panel\\desktop]\nScreenSaveTimeOut=120\nScreenSaverIsSecure=1\n"));
    QCOMPARE(dir_->Read("home/.config/dorixsaver/system.INI"), QByteArray("[drivers]\nwave=mmdrv.dll\n"));

    // "(None)" was the user's choice: its 0 stays.
    MakeActiveSaver({kProgram, {}, watcher});
    MakeNoSaverActive(kProgram, std::nullopt);
    ForgetSaver(kProgram);
    QCOMPARE(dorix::IniFile(config + "dorixsaver/registry.ini")
                 .ReadString("Control Panel\\desktop", "ScreenSaveActive", ""),
             std::string("0"));
  }

  // The panel's "Wait" and "Password protected" as XScreenSaver's own timeout: and lock:,
  // written where they stand (or before programs:), left as written when they say so.
  void xscreensaverWaitAndLock_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<uint>("minutes");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<QString>("after");
    const QString full = kXScreenSaver;
    QTest::newRow("XScreenSaver's own file")
        << full << 10u << false << QString(full).replace("programs:", "lock:\t\tFalse\nprograms:");
    QTest::newRow("longer, and locked")
        << full << 90u << true
        << QString(full).replace("0:10:00", "1:30:00").replace("programs:", "lock:\t\tTrue\nprograms:");
    QTest::newRow("said so already") << "timeout: 10\nlock:\ton\n"
                                     << 10u << true << "timeout: 10\nlock:\ton\n";
    QTest::newRow("in minutes and seconds") << "timeout: 90:00\nlock: True\n"
                                            << 90u << false << "timeout: 90:00\nlock: False\n";
    QTest::newRow("empty file") << "" << 5u << true << "timeout:\t\t0:05:00\nlock:\t\tTrue\n";
    // Nothing can follow a last line that goes on, until the lock's new value ends it.
    QTest::newRow("a value going on at the end") << "lock: maybe \\\n"
                                                 << 10u << true << "lock: True\ntimeout:\t\t0:10:00\n";
  }
  void xscreensaverWaitAndLock() {
    QFETCH(QString, before);
    QFETCH(uint, minutes);
    QFETCH(bool, lock);
    QFETCH(QString, after);
    QCOMPARE(QString::fromStdString(WithXScreenSaverWaitAndLock(before.toStdString(), minutes, lock)), after);
    // Only where XScreenSaver is the user's saver.
    QVERIFY(SetXScreenSaverWaitAndLock(minutes, lock).warning.empty());
    QVERIFY(!QFile::exists(QString::fromStdString(XScreenSaverPath())));
    dir_->Write("home/.xscreensaver", before.toUtf8());
    SetXScreenSaverWaitAndLock(minutes, lock);
    QCOMPARE(QString::fromUtf8(dir_->Read("home/.xscreensaver")), after);
  }

  // The menu's "Screen Saver" launcher opens the panel through the active saver, started
  // by a real desktop-entry launcher whatever its path holds; it follows the active saver
  // and goes with the last one.
  void panelLauncher() {
    auto saver = [this](const std::string& name) {
      // What it was started with, written aside and renamed: the file appears whole.
      const std::string path = dir_->Write(
          "lib/" + name,
          "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$RAN.part\" && mv \"$RAN.part\" \"$RAN\"\n");
      chmod(path.c_str(), 0755);
      return path;
    };
    const std::string first = saver("Mom's \"show\" $(touch PWN) `x` 100%.scr");
    const std::string second = saver("Second.scr");
    const QString launcher = QString::fromStdString(PanelLauncherPath());
    QCOMPARE(launcher, QString::fromStdString(
                           dir_->Path("home/.local/share/applications/dorixsaver-screen-saver.desktop")));
    QVERIFY(MakeActiveSaver({second}).launcher);
    QVERIFY(MakeActiveSaver({first}).launcher);
    QVERIFY(!MakeActiveSaver({first}).launcher);  // there already
    QVERIFY(dorix::test::ReadFile(launcher.toStdString()).contains("\nName=Screen Saver\n"));

    auto launched = [&] {
      const std::string ran = dir_->Path("ran");
      QFile::remove(QString::fromStdString(ran));
      QProcess gio;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("RAN", QString::fromStdString(ran));
      gio.setProcessEnvironment(env);
      gio.setWorkingDirectory(QString::fromStdString(dir_->Path()));
      gio.start("gio", {"launch", launcher});
      gio.waitForFinished(10000);
      for (int i = 0; i < 100 && !QFile::exists(QString::fromStdString(ran)); ++i) QTest::qWait(50);
      return dir_->Read("ran");
    };
    QCOMPARE(launched(), QByteArray::fromStdString(first + "\n--screen-saver\n"));
    QVERIFY(!QFile::exists(QString::fromStdString(dir_->Path("PWN"))));

    // The saver it starts goes while another is active: it starts that one.
    dorix::IniFile(SystemIniPath()).WriteString("boot", "SCRNSAVE.EXE", second);
    QVERIFY(ForgetSaver(first).launcher);
    QCOMPARE(launched(), QByteArray::fromStdString(second + "\n--screen-saver\n"));
    // Another saver goes: it stays as it is.
    QVERIFY(!ForgetSaver(first).launcher);
    QVERIFY(QFile::exists(launcher));
    // The last: it goes.
    QVERIFY(ForgetSaver(second).launcher);
    QVERIFY(!QFile::exists(launcher));

    // One of the user's own under its name stays.
    const QByteArray own = "[Desktop Entry]\nType=Application\nExec=mine\nHidden=true\n";
    dir_->Write("home/.local/share/applications/dorixsaver-screen-saver.desktop", own);
    QVERIFY(!MakeActiveSaver({first}).launcher);
    QVERIFY(!ForgetSaver(first).launcher);
    QCOMPARE(dorix::test::ReadFile(launcher.toStdString()), own);
  }

  // The panel's "(None)": nothing starts, XScreenSaver gets its choice back, the list
  // keeps the saver for the next time it is chosen.
  void noSaverAtAll() {
    dir_->Write("home/.xscreensaver", kXScreenSaver);
    const SaverChanges made = MakeActiveSaver({kProgram, {}, dir_->Path("lib/dorixidle")});
    const SaverChanges none = MakeNoSaverActive(kProgram, made.choiceBefore);
    QVERIFY(none.systemIni && none.xscreensaverChoice && none.autostart && !none.xscreensaver);
    QVERIFY(!dorix::IniFile(SystemIniPath()).ValueExists("boot", "SCRNSAVE.EXE"));
    QCOMPARE(dorix::IniFile(dir_->Path("home/.config/dorixsaver/registry.ini"))
                 .ReadString("Control Panel\\desktop", "ScreenSaveActive", ""),
             std::string("0"));
    const std::string text = dir_->Read("home/.xscreensaver").toStdString();
    QCOMPARE(XScreenSaverPrograms(text).front(), std::string(kEntry));
    QCOMPARE(XScreenSaverChoiceOf(text).selectedEntry, std::string("-\t\t\t\txflame -root"));
    QVERIFY(!XScreenSaverChoiceOf(text).mode);
    QVERIFY(!QFile::exists(QString::fromStdString(WatcherAutostartPath())));
  }

  void shortNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("shortName");
    QTest::newRow("spaces, long") << "My Photo Show.scr" << 1 << "MyPhot~1.scr";
    QTest::newRow("short") << "Beach.scr" << 1 << "Beach.scr";
    QTest::newRow("long") << "Seashells.scr" << 1 << "Seashe~1.scr";
    QTest::newRow("spaces, short") << "A B.scr" << 1 << "AB~1.scr";
    QTest::newRow("eight") << "Sunshine.scr" << 1 << "Sunshine.scr";
    QTest::newRow("letters, not bytes") << "Gänseblümchen.scr" << 1 << "Gänseb~1.scr";
    QTest::newRow("second") << "My Photo Shoot.scr" << 2 << "MyPhot~2.scr";
    QTest::newRow("tenth") << "My Photo Shoot.scr" << 10 << "MyPho~10.scr";
    QTest::newRow("spaces, short, second") << "A B.scr" << 2 << "AB~2.scr";
    QTest::newRow("short whatever the number") << "Beach.scr" << 3 << "Beach.scr";
  }

  void shortNames() {
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(QString, shortName);
    QCOMPARE(QString::fromStdString(ShortFileName(name.toStdString(), number)), shortName);
  }
};

QTEST_GUILESS_MAIN(ScreenSaverInstallTest)
#include "ScreenSaverInstallTest.moc"
