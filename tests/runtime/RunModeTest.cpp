/*
 * Checks how the start-up arguments and environment decide what the program does. ParseCommandLine
 * turns the arguments into StartupValues: a run mode, a host window handle and a
 * RememberForeground flag. ApplyXScreenSaverWindow and ApplyDisplay then adjust those values from
 * environment strings, which may be null. ChooseFace maps the values and the program name to a
 * Face, and ShowPlatform picks the Qt platform for that face. UsageText is checked per program
 * name.
 */
#include <QtTest>

#include "runtime/RunMode.h"

using namespace dorix;

// Lets Face serve as a column type in the data-driven tests, which addColumn<Face>, QFETCH and
// QTEST need.
Q_DECLARE_METATYPE(dorix::Face)

class RunModeTest : public QObject {
  Q_OBJECT

 private slots:
  void parse_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("mode");
    QTest::addColumn<qulonglong>("host");
    QTest::addColumn<bool>("remembers");

    // The modes as these rows give them: 1 with no switch, 2 for /c, 3 for a show, 4 for a preview
    // or a window id, 5 for /a with a handle, and 6 for --screen-saver. RememberForeground is true
    // in exactly the rows of modes 2 and 3.
    QTest::newRow("none") << QStringList{} << 1 << 0ull << false;
    QTest::newRow("/c") << QStringList{"/c"} << 2 << 0ull << true;
    QTest::newRow("-C") << QStringList{"-C"} << 2 << 0ull << true;
    // Anything after a colon is dropped, so /c:1234 selects the settings mode with no handle.
    QTest::newRow("/c:1234 ignores the handle") << QStringList{"/c:1234"} << 2 << 0ull << true;
    QTest::newRow("/s") << QStringList{"/s"} << 3 << 0ull << true;
    QTest::newRow("/S") << QStringList{"/S"} << 3 << 0ull << true;
    QTest::newRow("-s") << QStringList{"-s"} << 3 << 0ull << true;
    QTest::newRow("/x is a show") << QStringList{"/x"} << 3 << 0ull << true;
    QTest::newRow("-root is a show") << QStringList{"-root"} << 3 << 0ull << true;
    // /p and /a need a following handle; on their own they fall back to mode 1.
    QTest::newRow("/p alone is no switch") << QStringList{"/p"} << 1 << 0ull << false;
    QTest::newRow("/a alone is no switch") << QStringList{"/a"} << 1 << 0ull << false;
    QTest::newRow("/p 1234") << QStringList{"/p", "1234"} << 4 << 1234ull << false;
    QTest::newRow("/P hex") << QStringList{"/P", "0x3a00007"} << 4 << 0x3a00007ull << false;
    // An unreadable handle keeps the preview mode but gives 0. This covers abc, -5, and
    // 4294967296, which is one past the largest 32-bit value.
    QTest::newRow("/p abc") << QStringList{"/p", "abc"} << 4 << 0ull << false;
    QTest::newRow("/p negative") << QStringList{"/p", "-5"} << 4 << 0ull << false;
    QTest::newRow("/p too large") << QStringList{"/p", "4294967296"} << 4 << 0ull << false;
    QTest::newRow("/a 1234") << QStringList{"/a", "1234"} << 5 << 1234ull << false;
    QTest::newRow("/a abc") << QStringList{"/a", "abc"} << 5 << 0ull << false;
    // A letter works without a slash or dash, while a slash or dash with no letter is no switch.
    QTest::newRow("lone s") << QStringList{"s"} << 3 << 0ull << true;
    QTest::newRow("lone c") << QStringList{"c"} << 2 << 0ull << true;
    QTest::newRow("lone slash") << QStringList{"/"} << 1 << 0ull << false;
    QTest::newRow("lone dash") << QStringList{"-"} << 1 << 0ull << false;
    // The window id comes from the next argument or from after "=", in decimal or 0x hex. An empty
    // value after "=" still gives mode 4 with handle 0, but the switch with nothing following it
    // gives mode 1.
    QTest::newRow("--window-id") << QStringList{"--window-id", "0x400001"} << 4 << 0x400001ull << false;
    QTest::newRow("-window-id") << QStringList{"-window-id", "77"} << 4 << 77ull << false;
    QTest::newRow("--window-id alone") << QStringList{"--window-id"} << 1 << 0ull << false;
    QTest::newRow("--window-id=ID") << QStringList{"--window-id=0x400001"} << 4 << 0x400001ull << false;
    QTest::newRow("-window-id=ID") << QStringList{"-window-id=77"} << 4 << 77ull << false;
    QTest::newRow("--window-id= nothing") << QStringList{"--window-id="} << 4 << 0ull << false;
    // Long switches match only in lower case. --HELP and --SCREEN-SAVER, like -h, are read as a
    // show.
    QTest::newRow("--help starts nothing") << QStringList{"--help"} << 1 << 0ull << false;
    QTest::newRow("--version starts nothing") << QStringList{"--version"} << 1 << 0ull << false;
    QTest::newRow("--HELP is a show") << QStringList{"--HELP"} << 3 << 0ull << true;
    QTest::newRow("-h is a show") << QStringList{"-h"} << 3 << 0ull << true;
    QTest::newRow("--screen-saver") << QStringList{"--screen-saver"} << 6 << 0ull << false;
    QTest::newRow("--SCREEN-SAVER is a show") << QStringList{"--SCREEN-SAVER"} << 3 << 0ull << true;
  }

  void parse() {
    QFETCH(QStringList, args);
    QFETCH(int, mode);
    QFETCH(qulonglong, host);
    QFETCH(bool, remembers);
    std::vector<std::string> a;
    for (const QString& s : args) a.push_back(s.toStdString());
    const StartupValues v = ParseCommandLine(a);
    QCOMPARE(v.RunMode, mode);
    QCOMPARE(static_cast<qulonglong>(v.HostWindow), host);
    QCOMPARE(v.RememberForeground, remembers);
  }

  void xscreensaverWindow() {
    StartupValues show = ParseCommandLine({"-root"});
    // For a -root show, XScreenSaver's hex window id becomes the host and RememberForeground is
    // cleared.
    ApplyXScreenSaverWindow(show, "0x2a00003");
    QCOMPARE(show.HostWindow, WindowId{0x2a00003});
    QVERIFY(!show.RememberForeground);

    StartupValues plain = ParseCommandLine({"/s"});
    // Null, as for an unset variable, leaves the /s values as they were. Text that is not a number
    // leaves the host at 0.
    ApplyXScreenSaverWindow(plain, nullptr);
    QCOMPARE(plain.HostWindow, WindowId{0});
    QVERIFY(plain.RememberForeground);

    StartupValues garbage = ParseCommandLine({"/s"});
    ApplyXScreenSaverWindow(garbage, "not a window");
    QCOMPARE(garbage.HostWindow, WindowId{0});

    // Only the show draws into XScreenSaver's window; a preview keeps its own host.
    StartupValues preview = ParseCommandLine({"/p", "77"});
    ApplyXScreenSaverWindow(preview, "0x99");
    QCOMPARE(preview.HostWindow, WindowId{77});
  }

  void linuxConventionsAnswerAndEnd_data() {
    QTest::addColumn<QString>("arg");
    QTest::addColumn<Face>("face");
    QTest::newRow("--help") << "--help" << Face::Usage;
    QTest::newRow("--version") << "--version" << Face::Version;
    // Only the exact switch answers; --helpme is not taken for --help and ends up as a show.
    QTest::newRow("--helpme") << "--helpme" << Face::Fullscreen;
    QTest::newRow("--screen-saver") << "--screen-saver" << Face::ScreenSaverPanel;
  }
  void linuxConventionsAnswerAndEnd() {
    QFETCH(QString, arg);
    QTEST(ChooseFace(ParseCommandLine({arg.toStdString()}), "MyPhotos"), "face");
    // The usage begins with the program name as given and lists both Linux-style switches.
    const std::string usage = UsageText("MyPhotos.scr");
    QVERIFY(usage.find("usage: MyPhotos.scr") == 0);
    QVERIFY(usage.find("--window-id=ID") != std::string::npos);
    QVERIFY(usage.find("--screen-saver") != std::string::npos);
  }

  // Without a switch the builder is the builder and a saver its settings dialog: each
  // program's usage says which it is.
  void usageSaysWhatTheProgramIs_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("none");
    QTest::newRow("the builder")
        << "dorixsaver"
        << "  (none), /c         the builder: compose a show, preview it and build a saver of it";
    // A full path also counts as the builder. Here only the start of the description is compared.
    QTest::newRow("the builder by its path") << "/usr/lib/dorixsaver/DorixSaver"
                                             << "  (none), /c         the builder:";
    QTest::newRow("a saver") << "MyPhotos.scr"
                             << "  (none), /c         this saver's settings dialog";
  }
  void usageSaysWhatTheProgramIs() {
    QFETCH(QString, program);
    QFETCH(QString, none);
    const QStringList lines = QString::fromStdString(UsageText(program.toStdString())).split('\n');
    // Index 1 is the usage's second line, the one for running without a switch. value gives an
    // empty string past the end, so a short text fails the check rather than stopping the test.
    QVERIFY2(lines.value(1).startsWith(none), qPrintable(lines.value(1)));
    QVERIFY(!lines.join('\n').contains("when named"));
  }

  // Without X11 the handle of /a counts as 0: no password dialog nobody could see.
  void passwordChangeNeedsX11_data() {
    QTest::addColumn<QString>("display");  // "<unset>" for none
    QTest::addColumn<Face>("face");
    QTest::newRow("DISPLAY unset") << "<unset>" << Face::None;
    QTest::newRow("DISPLAY empty") << "" << Face::None;
    QTest::newRow("DISPLAY :0") << ":0" << Face::ChangePassword;
  }
  void passwordChangeNeedsX11() {
    QFETCH(QString, display);
    StartupValues v = ParseCommandLine({"/a", "1234"});
    const QByteArray d = display.toUtf8();
    // An unset or empty DISPLAY turns the /a handle into 0, so ChooseFace gives None, as for a
    // password request without a host.
    ApplyDisplay(v, display == "<unset>" ? nullptr : d.constData());
    QTEST(ChooseFace(v, "MyPhotos"), "face");
    // Other switches keep their handle.
    StartupValues preview = ParseCommandLine({"/p", "77"});
    // Only /a loses its handle: a preview keeps 77 even without DISPLAY.
    ApplyDisplay(preview, nullptr);
    QCOMPARE(preview.HostWindow, WindowId{77});
  }

  void showIsAWaylandClientInAWaylandSession_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("wayland");   // WAYLAND_DISPLAY, "<unset>" for none
    QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM, "<unset>" for none
    QTest::addColumn<QString>("asked");
    const QString unset = "<unset>";
    // ShowPlatform asks for wayland;xcb only for a plain show with a non-empty WAYLAND_DISPLAY and
    // no platform chosen. An empty QT_QPA_PLATFORM counts as none chosen, and every other row gets
    // an empty string.
    QTest::newRow("show on Wayland") << QStringList{"/s"} << "wayland-0" << unset << "wayland;xcb";
    QTest::newRow("platform left empty") << QStringList{"/s"} << "wayland-0"
                                         << ""
                                         << "wayland;xcb";
    QTest::newRow("show on X11") << QStringList{"/s"} << unset << unset << "";
    QTest::newRow("WAYLAND_DISPLAY empty") << QStringList{"/s"} << "" << unset << "";
    QTest::newRow("the user's platform") << QStringList{"/s"} << "wayland-0"
                                         << "xcb"
                                         << "";
    QTest::newRow("inside XScreenSaver's window") << QStringList{"-root"} << "wayland-0" << unset << "";
    QTest::newRow("preview") << QStringList{"/p", "77"} << "wayland-0" << unset << "";
    QTest::newRow("settings dialog") << QStringList{"/c"} << "wayland-0" << unset << "";
  }
  void showIsAWaylandClientInAWaylandSession() {
    QFETCH(QStringList, args);
    QFETCH(QString, wayland);
    QFETCH(QString, platform);
    std::vector<std::string> list;
    for (const QString& a : args) list.push_back(a.toStdString());
    StartupValues v = ParseCommandLine(list);
    // Every row has at least one argument, so args[0] exists. The -root row also receives
    // XScreenSaver's window, which makes it a show drawing into a host.
    if (args[0] == "-root") ApplyXScreenSaverWindow(v, "0x2a00003");
    const QByteArray w = wayland.toUtf8();
    const QByteArray p = platform.toUtf8();
    const std::string asked =
        ShowPlatform(ChooseFace(v, "MyPhotos"), v, wayland == "<unset>" ? nullptr : w.constData(),
                     platform == "<unset>" ? nullptr : p.constData());
    QTEST(QString::fromStdString(asked), "asked");
  }

  void face_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<qulonglong>("host");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Face>("face");
    // A program named DorixSaver or dorixsaver is the builder in modes 1 and 2, while MyPhotos
    // opens its DistributeDialog there. The panel of mode 6 comes up for either name.
    QTest::newRow("builder") << 1 << 0ull << "DorixSaver" << Face::Builder;
    QTest::newRow("builder /c") << 2 << 0ull << "dorixsaver" << Face::Builder;
    QTest::newRow("saver no switch") << 1 << 0ull << "MyPhotos" << Face::DistributeDialog;
    QTest::newRow("saver /c") << 2 << 0ull << "MyPhotos" << Face::DistributeDialog;
    QTest::newRow("show") << 3 << 0ull << "dorixsaver" << Face::Fullscreen;
    QTest::newRow("preview") << 4 << 0ull << "MyPhotos" << Face::Preview;
    QTest::newRow("password") << 5 << 1234ull << "MyPhotos" << Face::ChangePassword;
    // Mode 5 needs a host handle; with 0, no face is chosen.
    QTest::newRow("password without host") << 5 << 0ull << "MyPhotos" << Face::None;
    QTest::newRow("panel, any name") << 6 << 0ull << "MyPhotos" << Face::ScreenSaverPanel;
    QTest::newRow("panel from the builder") << 6 << 0ull << "dorixsaver" << Face::ScreenSaverPanel;
  }

  void face() {
    QFETCH(int, mode);
    QFETCH(qulonglong, host);
    QFETCH(QString, name);
    QFETCH(Face, face);
    // Filled in by hand so that ChooseFace is tested apart from argument parsing.
    StartupValues v;
    v.RunMode = mode;
    v.HostWindow = host;
    QCOMPARE(ChooseFace(v, name.toStdString()), face);
  }
};

QTEST_GUILESS_MAIN(RunModeTest)
#include "RunModeTest.moc"
