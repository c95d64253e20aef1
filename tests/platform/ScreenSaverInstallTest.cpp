/*
 * Checks how a saver becomes the active one: its entry added to and taken from XScreenSaver's
 * programs list, the SCRNSAVE.EXE value in the system INI file, and the short file names. The list
 * edits are plain string functions; MakeActiveSaver and ForgetSaver work on files found through
 * HOME and XDG_CONFIG_HOME, which init points into a fresh scratch home, and report for each file
 * whether they changed it.
 */
#include <QtTest>

#include "platform/IniFile.h"
#include "platform/ScreenSaverInstall.h"
#include "support/TestSupport.h"

using namespace dorix::platform;

namespace {

// As XScreenSaver writes its file: the list continues line by line with "\n\".
const char kXScreenSaver[] =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
    "-\t\t\t\txflame -root\t\t\t\t    \\n\n"
    "\n"
    "pointerPollTime:\t0:00:05\n";

// The path holds a space, so the entry must quote it.
const char kProgram[] = "/home/u/.local/lib/dorixsaver/My Show.scr";
// The entry as it is expected in the list: the name in double quotes, the path in single quotes
// because of its space, then "-root" and the continuation a middle entry carries.
const char kEntry[] = "  \"My Show\"  '/home/u/.local/lib/dorixsaver/My Show.scr' -root \\n\\";

}  // namespace

class ScreenSaverInstallTest : public QObject {
  Q_OBJECT

  std::unique_ptr<dorix::test::Scratch> dir_;

 private slots:
  void init() {
    dir_ = std::make_unique<dorix::test::Scratch>();
    qputenv("HOME", QByteArray::fromStdString(dir_->Path("home")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_->Path("home/.config")));
  }

  // Adding and then removing gives back the file byte for byte.
  void programsList_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("added");
    // Differs from "before" only where adding had to make or reshape the list.
    QTest::addColumn<QString>("removed");  // after taking it out again
    const std::string entry = kEntry;
    const QString e = QString::fromStdString(entry);
    // The entry without its final backslash, as the sole or last item of a list ends with "\n" and
    // no continuation.
    const QString last = QString::fromStdString(entry.substr(0, entry.size() - 1));
    QString full = kXScreenSaver;
    const QString crlf = QString(full).replace("\n", "\r\n");
    // The entry goes first, on the line right after "programs:", and XScreenSaver's padding on
    // that line is kept.
    QTest::newRow("XScreenSaver's own file")
        << full << QString(full).replace("      \\\n", "      \\\n" + e + "\n") << full;
    // Line ends stay CRLF throughout, in the added line too.
    QTest::newRow("CRLF")
        << crlf << QString(full).replace("      \\\n", "      \\\n" + e + "\n").replace("\n", "\r\n") << crlf;
    // With no list, a "programs:" line is appended after a newline ends the last line; taking the
    // entry out leaves an empty list, not the original text.
    QTest::newRow("no list yet") << "timeout:\t0:10:00"
                                 << "timeout:\t0:10:00\nprograms:\t\\\n" + last + "\n"
                                 << "timeout:\t0:10:00\nprograms:\t\n";
    // A program written on the "programs:" line itself is moved to a line of its own with two
    // spaces of indent, and stays there after removal.
    QTest::newRow("one program on the line") << "programs: maze -root\nlock: False\n"
                                             << "programs:\t\\\n" + e + "\n  maze -root\nlock: False\n"
                                             << "programs:\t\\\n  maze -root\nlock: False\n";
  }

  void programsList() {
    QFETCH(QString, before);
    QFETCH(QString, added);
    QFETCH(QString, removed);
    const std::string with = WithXScreenSaverProgram(before.toStdString(), kProgram);
    QCOMPARE(QString::fromStdString(with), added);
    // Adding a program already listed returns the text unchanged.
    QCOMPARE(WithXScreenSaverProgram(with, kProgram), with);  // listed once
    QCOMPARE(QString::fromStdString(WithoutXScreenSaverProgram(with, kProgram)), removed);
  }

  void removingTheLastEntryEndsTheListBeforeIt() {
    // The entry to remove is the last, ending in "\n" with no continuation.
    const std::string text = "programs:\t\\\n  maze -root \\n\\\n  '/x/a b.scr' -root \\n\nlock: False\n";
    // The entry before it loses its continuation, so the list still ends there.
    QCOMPARE(WithoutXScreenSaverProgram(text, "/x/a b.scr"),
             std::string("programs:\t\\\n  maze -root \\n\nlock: False\n"));
    // A program not listed leaves the text as it was.
    QCOMPARE(WithoutXScreenSaverProgram(text, "/x/other.scr"), text);
  }

  void activeSaverAndBack() {
    dir_->Write("home/.xscreensaver", kXScreenSaver);
    // The system INI file records the short name given second, while XScreenSaver lists the long
    // path.
    const SaverChanges made = MakeActiveSaver(kProgram, "/home/u/.local/lib/dorixsaver/MyShow~1.scr");
    QVERIFY(made.systemIni && made.xscreensaver);
    QCOMPARE(dorix::IniFile(SystemIniPath()).ReadString("boot", "SCRNSAVE.EXE", ""),
             std::string("/home/u/.local/lib/dorixsaver/MyShow~1.scr"));
    QVERIFY(dir_->Read("home/.xscreensaver").contains(kEntry));
    const SaverChanges gone = ForgetSaver(kProgram, "/home/u/.local/lib/dorixsaver/MyShow~1.scr");
    QVERIFY(gone.systemIni && gone.xscreensaver);
    // Forgetting gives the file back byte for byte.
    QCOMPARE(dir_->Read("home/.xscreensaver"), QByteArray(kXScreenSaver));
    QVERIFY(!dorix::IniFile(SystemIniPath()).ValueExists("boot", "SCRNSAVE.EXE"));
  }

  void anotherActiveSaverStays() {
    // With no .xscreensaver in the home, none is made.
    MakeActiveSaver("/a/Other.scr");
    QVERIFY(
        !QFile::exists(QString::fromStdString(XScreenSaverPath())));  // not XScreenSaver's user: no file made
    // SCRNSAVE.EXE names another saver, so ForgetSaver leaves it and reports the system INI file
    // unchanged.
    QVERIFY(!ForgetSaver(kProgram).systemIni);
    QCOMPARE(dorix::IniFile(SystemIniPath()).ReadString("boot", "SCRNSAVE.EXE", ""),
             std::string("/a/Other.scr"));
  }

  void shortNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortName");
    // Spaces are dropped; a stem longer than eight keeps six letters and gets "~1". "A B" becomes
    // "AB~1" though short, so a space forces the tilde form, while "Sunshine", eight letters,
    // stays whole.
    QTest::newRow("spaces, long") << "My Photo Show.scr"
                                  << "MyPhot~1.scr";
    QTest::newRow("short") << "Beach.scr"
                           << "Beach.scr";
    QTest::newRow("long") << "Seashells.scr"
                          << "Seashe~1.scr";
    QTest::newRow("spaces, short") << "A B.scr"
                                   << "AB~1.scr";
    QTest::newRow("eight") << "Sunshine.scr"
                           << "Sunshine.scr";
    // Counted in letters: "Gänseb" is six letters but more than six bytes in UTF-8.
    QTest::newRow("letters, not bytes") << "Gänseblümchen.scr"
                                        << "Gänseb~1.scr";
  }

  void shortNames() {
    QFETCH(QString, name);
    QFETCH(QString, shortName);
    QCOMPARE(QString::fromStdString(ShortFileName(name.toStdString())), shortName);
  }
};

QTEST_GUILESS_MAIN(ScreenSaverInstallTest)
#include "ScreenSaverInstallTest.moc"
