/*
 * Tests the reader and writer of setup scripts and the Places that turn their constants into
 * paths. One script in the builder's form is parsed and its fields checked, then formatted and
 * parsed again, which must give the same text. Rows of broken scripts must each be refused with a
 * ScriptError that names the offending line. Places, set up the way an installation sets them,
 * must expand constants and decide which paths each kind of laid-down thing may occupy.
 */
#include <QtTest>

#include "installer/Places.h"
#include "installer/SetupScript.h"

using namespace dorix::installer;

namespace {

// A script as the builder writes it, with a readme, one picture and music.
const char kScript[] =
    "[Setup]\r\n"
    "AppName=My Photo Show\r\n"
    "AppVerName=My Photo Show\r\n"
    "DefaultDirName={pf}\\My Photo Show\r\n"
    "DefaultGroupName=My Photo Show\r\n"
    "outputdir=\"/home/me/Out/\"\r\n"
    "OutputBaseFilename=\"setup\"\r\n"
    "[Files]\r\n"
    "Source:\"/opt/dorix/DorixSaver.scr\"; DestDir: \"{sys}\\\"; DestName: \"My Photo Show.scr\"\r\n"
    "Source:\"/opt/dorix/DorixSaver.001\"; DestDir: \"{sys}\\\"; flags: uninsneveruninstall\r\n"
    "Source:\"/home/me/a;b \"\"quoted\"\".jpg\"; DestDir: \"{app}\\sample\"\r\n"
    "Source:\"/opt/dorix/MPEGDLL.DLL\"; DestDir: \"{sys}\\\"\r\n"
    "Source:\"/opt/dorix/Compile/Readme.txt\"; DestDir: \"{app}\\\"; flags: isreadme\r\n"
    "[Registry]\r\n"
    "Root: HKCU; Subkey: \"Software\\Quillon\\My Photo Show\"; ValueType: string; ValueName: \"\"; "
    "ValueData: {app}; flags: uninsdeletekey\r\n"
    "[INI]\r\n"
    "Filename: \"{win}\\system.INI\"; Section: \"boot\"; Key: \"SCRNSAVE.EXE\"; String: "
    "\"{sys}\\MyPhot~1.scr\"\r\n"
    "[Icons]\r\n"
    "Name: \"{group}\\My Photo Show\"; Filename: \"{sys}\\My Photo Show.scr\"\r\n"
    "Name: \"{group}\\Uninstall\"; Filename: \"{app}\\unins000.exe\"\r\n";

}  // namespace

// Each private slot runs as one test; a slot ending in _data fills the rows for the slot of the
// same name without it.
class SetupScriptTest : public QObject {
  Q_OBJECT

 private slots:
  // Parses kScript, whose quoted values lose their quotes, so outputdir reads without them and
  // ValueName "" becomes an empty string.
  void readsWhatTheBuilderWrites() {
    const SetupScript s = ParseSetupScript(kScript);
    QCOMPARE(s.appName, std::string("My Photo Show"));
    QCOMPARE(s.defaultDirName, std::string("{pf}\\My Photo Show"));
    QCOMPARE(s.outputDir, std::string("/home/me/Out/"));
    QCOMPARE(s.outputBaseFilename, std::string("setup"));
    QCOMPARE(s.files.size(), size_t(5));
    QCOMPARE(s.files[0].destName, std::string("My Photo Show.scr"));
    QCOMPARE(s.files[0].line, 9);
    QVERIFY(s.files[1].neverUninstall && !s.files[0].neverUninstall);
    // Inside quotes, a ';' does not split parameters and a doubled quote reads as one quote.
    QCOMPARE(s.files[2].source, std::string("/home/me/a;b \"quoted\".jpg"));
    QVERIFY(s.files[4].isReadme);
    QCOMPARE(s.registry.size(), size_t(1));
    QCOMPARE(s.registry[0].subkey, std::string("Software\\Quillon\\My Photo Show"));
    QCOMPARE(s.registry[0].valueName, std::string());
    QCOMPARE(s.registry[0].valueData, std::string("{app}"));
    QVERIFY(s.registry[0].deleteKeyOnUninstall);
    // Parsing keeps constants such as {sys} as written; expanding them is left to Places.
    QCOMPARE(s.ini[0].value, std::string("{sys}\\MyPhot~1.scr"));
    QCOMPARE(s.icons[1].filename, std::string("{app}\\unins000.exe"));
  }

  // Formatting then parsing must give the same text again, and the awkward quoted source and both
  // flags must survive the trip.
  void formatsWhatItReads() {
    const SetupScript s = ParseSetupScript(kScript);
    const SetupScript again = ParseSetupScript(FormatSetupScript(s));
    QCOMPARE(FormatSetupScript(again), FormatSetupScript(s));
    QCOMPARE(again.files[2].source, s.files[2].source);
    QCOMPARE(again.registry[0].valueData, std::string("{app}"));
    QVERIFY(again.files[1].neverUninstall && again.files[4].isReadme);
  }

  // Anything outside the subset is refused, naming the line.
  void refusesWithTheLine_data() {
    // Each row has a script, the line the error must name, and text the message must contain.
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    const QString setup = "[Setup]\nAppName=A\nDefaultDirName={pf}\\A\n";
    QTest::newRow("unknown section") << setup + "[Code]\n" << 4 << "unknown section [Code]";
    QTest::newRow("text before a section") << "AppName=A\n" + setup << 1 << "outside any section";
    QTest::newRow("unknown directive") << setup + "Compression=lzma\n" << 4 << "unknown directive";
    QTest::newRow("directive twice") << setup + "AppName=B\n" << 4 << "given twice";
    QTest::newRow("unknown parameter")
        << setup + "[Files]\nSource: \"a\"; DestDir: \"{app}\"; Attribs: hidden\n"
        << 5 << "unknown parameter \"Attribs\"";
    QTest::newRow("missing DestDir") << setup + "[Files]\nSource: \"a\"\n" << 5 << "missing DestDir";
    QTest::newRow("unknown flag") << setup +
                                         "[Files]\nSource: \"a\"; DestDir: \"{app}\"; Flags: restartreplace\n"
                                  << 5 << "unknown flag \"restartreplace\"";
    // The quote opened before a closes before {app}, so {app} and its quote follow the value as
    // stray text.
    QTest::newRow("unclosed quote") << setup + "[Files]\nSource: \"a; DestDir: \"{app}\"\n"
                                    << 5 << "text after";
    QTest::newRow("unknown constant") << setup + "[Files]\nSource: \"a\"; DestDir: \"{tmp}\"\n"
                                      << 5 << "unknown constant {tmp}";
    QTest::newRow("absolute destination") << setup + "[Files]\nSource: \"a\"; DestDir: \"/etc\"\n"
                                          << 5 << "must start with a constant";
    QTest::newRow("climbing destination") << setup + "[Files]\nSource: \"a\"; DestDir: \"{app}\\..\\..\\x\"\n"
                                          << 5 << "climbs out";
    QTest::newRow("folder in DestName")
        << setup + "[Files]\nSource: \"a\"; DestDir: \"{app}\"; DestName: \"..\\x\"\n"
        << 5 << "not a plain file name";
    QTest::newRow("other root") << setup + "[Registry]\nRoot: HKLM; Subkey: \"S\"; ValueType: string\n"
                                << 5 << "Root must be HKCU";
    QTest::newRow("other type") << setup + "[Registry]\nRoot: HKCU; Subkey: \"S\"; ValueType: dword\n"
                                << 5 << "ValueType must be string";
    QTest::newRow("bracket in subkey")
        << setup + "[Registry]\nRoot: HKCU; Subkey: \"S]x\"; ValueType: string\n"
        << 5 << "cannot hold ]";
    QTest::newRow("INI outside") << setup + "[INI]\nFilename: \"/etc/x.ini\"; Section: \"a\"; Key: \"b\"\n"
                                 << 5 << "must start with a constant";
    QTest::newRow("icon without target") << setup + "[Icons]\nName: \"{group}\\A\"\n"
                                         << 5 << "missing Filename";
    QTest::newRow("no parameter syntax") << setup + "[Icons]\njust words\n"
                                         << 5 << "expected \"Name: value\"";
    QTest::newRow("no AppName") << "[Setup]\nDefaultDirName={pf}\\A\n" << 1 << "needs AppName";
    QTest::newRow("folder outside pf") << "[Setup]\nAppName=A\nDefaultDirName={sys}\\A\n"
                                       << 1 << "must lie in {pf}";
  }

  void refusesWithTheLine() {
    QFETCH(QString, script);
    QFETCH(int, line);
    QFETCH(QString, message);
    // Parsing must throw; reaching QFAIL means the script was accepted.
    try {
      ParseSetupScript(script.toStdString());
      QFAIL("accepted");
    } catch (const ScriptError& e) {
      QCOMPARE(e.Line(), line);
      QVERIFY2(QString(e.what()).contains(message), e.what());
      // Every message begins with "Line N: ", N being the same number that Line() returns.
      QVERIFY2(QString(e.what()).startsWith("Line " + QString::number(line) + ": "), e.what());
    }
  }

  // Input written by hand: a UTF-8 byte order mark, a comment line starting with ';', a blank
  // line, any letter case in section names, keys, constants and flags, and unquoted values with
  // spaces around ';'.
  void blankLinesCommentsAndCaseAreAccepted() {
    const SetupScript s = ParseSetupScript(
        "\xEF\xBB\xBF; made by hand\n\n[setup]\nappname = A\ndefaultdirname={PF}\\A\n[FILES]\n"
        "source: a.jpg ; destdir: {app}\\sample ; FLAGS: IsReadMe\n");
    // Unquoted values are trimmed, so "a.jpg " reads as "a.jpg".
    QCOMPARE(s.files[0].source, std::string("a.jpg"));
    QCOMPARE(s.files[0].destDir, std::string("{app}\\sample"));
    QVERIFY(s.files[0].isReadme);
  }

  // Set takes folders with or without a trailing slash and with doubled slashes; expansion gives a
  // single '/' between the folder and the rest.
  void placesExpandConstants() {
    Places p;
    p.Set(Place::Sys, "/home/u/.local/lib/dorixsaver/");
    // Expanding {app}\sample below must collapse this doubled slash to one.
    p.Set(Place::App, "/home/u//.local/share/dorixsaver/apps/My Show");  // as a HOME ending in '/' gives it
    QCOMPARE(p.Expand("{sys}\\"), std::string("/home/u/.local/lib/dorixsaver/"));
    QCOMPARE(p.Expand("{sys}\\MyShow~1.scr"), std::string("/home/u/.local/lib/dorixsaver/MyShow~1.scr"));
    QCOMPARE(p.Expand("{app}\\sample"), std::string("/home/u/.local/share/dorixsaver/apps/My Show/sample"));
    // Only a path turns its backslashes round; "{{" is a brace.
    QCOMPARE(p.Expand("Software\\Quillon\\A{{1}"), std::string("Software\\Quillon\\A{1}"));
    // A file is held only strictly inside a place: climbing out with '..', a sibling folder that
    // shares the prefix (dorixsaverx), and the place's own folder are all refused.
    QVERIFY(p.Holds(Laid::File, "/home/u/.local/share/dorixsaver/apps/My Show/sample/a.jpg"));
    QVERIFY(!p.Holds(Laid::File, "/home/u/.local/lib/dorixsaver/../../.bashrc"));
    QVERIFY(!p.Holds(Laid::File, "/home/u/.local/lib/dorixsaverx/a"));
    QVERIFY(!p.Holds(Laid::File, "/home/u/.local/lib/dorixsaver"));
    // An unknown constant throws std::invalid_argument here, not the ScriptError that the parser
    // throws.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, p.Expand("{nope}"));
  }

  // Each kind of thing only where an installation lays it; a desktop folder that is HOME
  // opens no more of HOME than its launchers.
  void whatEachPlaceHolds_data() {
    // Laid travels through the rows as an int and is cast back to Laid in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("holds");
    const int file = int(Laid::File), launcher = int(Laid::Launcher), settings = int(Laid::Settings);
    // {sys} holds files lying directly in it, not in folders below it.
    QTest::newRow("saver in {sys}") << file << "/h/.local/lib/dorixsaver/A.scr" << true;
    QTest::newRow("below {sys}") << file << "/h/.local/lib/dorixsaver/x/A.scr" << false;
    QTest::newRow("picture below {app}") << file << "/h/.local/share/dorixsaver/apps/A/sample/a.jpg" << true;
    QTest::newRow("beside {app}") << file << "/h/.local/share/dorixsaver/apps/B/a.jpg" << false;
    // The desktop here is HOME itself, so it holds nothing but launchers, and those only at its
    // top level.
    QTest::newRow("file on the desktop") << file << "/h/.bashrc" << false;
    QTest::newRow("launcher on the desktop") << launcher << "/h/A.desktop" << true;
    QTest::newRow("launcher below the desktop") << launcher << "/h/x/A.desktop" << false;
    // The menu group takes a launcher in a subfolder named for the saver, and {app} takes
    // launchers as well.
    QTest::newRow("launcher in the menu") << launcher << "/h/.local/share/applications/A/A.desktop" << true;
    QTest::newRow("launcher in {app}") << launcher << "/h/.local/share/dorixsaver/apps/A/A.desktop" << true;
    // Only a .desktop file counts as a launcher.
    QTest::newRow("not a launcher") << launcher << "/h/.local/share/applications/A/A.sh" << false;
    // Settings may be written only into {win}, not into other programs' files.
    QTest::newRow("system.INI") << settings << "/h/.config/dorixsaver/system.INI" << true;
    QTest::newRow("another program's settings") << settings << "/h/.config/other.ini" << false;
  }

  void whatEachPlaceHolds() {
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(bool, holds);
    // The places an installation sets up for HOME /h, with the desktop being HOME itself.
    Places p;
    p.SetHome("/h");
    p.Set(Place::Sys, "/h/.local/lib/dorixsaver");
    p.Set(Place::Pf, "/h/.local/share/dorixsaver/apps");
    p.Set(Place::App, "/h/.local/share/dorixsaver/apps/A");
    p.Set(Place::Win, "/h/.config/dorixsaver");
    p.Set(Place::Group, "/h/.local/share/applications");
    p.Set(Place::UserDesktop, "/h");
    QCOMPARE(p.Holds(Laid(kind), path.toStdString()), holds);
  }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(SetupScriptTest)
#include "SetupScriptTest.moc"
