/*
 * Starts the built saver and the dorixtool program as separate processes and checks their exit
 * codes, standard output and standard error. Run starts a process in a given environment, waits
 * for it, and kills it on timeout. It folds the outcome into one int: the exit code, -1 for a
 * timeout, or -2 for a crash. InstallSaver copies the saver into a scratch folder as MyShow.scr;
 * the saver then reports the name MyShow, and its settings file is MyShow.002 beside it. Offscreen
 * selects Qt's offscreen platform so tests run without a display.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include "support/TestSupport.h"

using dorix::test::BuildDir;
using dorix::test::Scratch;

// The real program and tool, started as a user or the system would start them.
class StartupTest : public QObject {
  Q_OBJECT

  static int Run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                 QByteArray* out = nullptr, QByteArray* err = nullptr, int waitMs = 20000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    // waitForFinished returns false when waitMs passes first.
    const bool finished = p.waitForFinished(waitMs);
    if (!finished) {
      // Killing and then waiting lets the process end before its output so far is read below.
      p.kill();
      p.waitForFinished();
    }
    if (out) *out = p.readAllStandardOutput();
    if (err) *err = p.readAllStandardError();
    // A timeout reports -1 even though the output has already been handed back.
    if (!finished) return -1;
    // A crash gives -2, so it cannot be mistaken for any exit code the tests compare against.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  }

  // A copy of the program installed as the saver MyShow in dir.
  static QString InstallSaver(const Scratch& dir) {
    const QString exe = QString::fromStdString(dir.Path("MyShow.scr"));
    // The copy is made only when it is missing, so repeated calls on one folder reuse it.
    if (!QFile::exists(exe)) QFile::copy(QString::fromStdString(BuildDir() + "/dorixsaver"), exe);
    return exe;
  }
  static QProcessEnvironment Offscreen() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Dropping XSCREENSAVER_WINDOW keeps a value inherited from the calling session out of the
    // run.
    env.remove("XSCREENSAVER_WINDOW");
    return env;
  }

 private slots:
  void passwordChangeCallsTheSystemModule() {
    Scratch dir;
    const QString exe = QString::fromStdString(dir.Path("MyShow.scr"));
    QVERIFY(QFile::copy(QString::fromStdString(BuildDir() + "/dorixsaver"), exe));
    QVERIFY(QFile::copy(FAKE_MPR, QString::fromStdString(dir.Path("mpr.dll"))));  // found ignoring case
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":987");  // an X11 display named, so the handle stands
    env.insert("DORIX_FAKE_MPR_LOG", QString::fromStdString(dir.Path("log")));
    // /a with the handle 1234 must call the fake module exactly once, which writes "SCRSAVE 1234 0
    // 0" to the log.
    QCOMPARE(Run(exe, {"/a", "1234"}, env), 0);
    QCOMPARE(dir.Read("log"), QByteArray("SCRSAVE 1234 0 0\n"));

    // Without X11 the handle counts as 0: no dialog, the process ends at once.
    QFile::remove(QString::fromStdString(dir.Path("log")));
    QProcessEnvironment noX11 = env;
    noX11.remove("DISPLAY");
    // Both platforms are tried without DISPLAY. The 5-second limit enforces that the process ends
    // at once.
    for (const char* platform : {"offscreen", "xcb"}) {
      noX11.insert("QT_QPA_PLATFORM", platform);
      QCOMPARE(Run(exe, {"/a", "1234"}, noX11, nullptr, nullptr, 5000), 0);
      QVERIFY(!QFile::exists(QString::fromStdString(dir.Path("log"))));
    }

    // Without a handle, or without the module, nothing happens and nothing complains.
    QFile::remove(QString::fromStdString(dir.Path("log")));
    // A handle that is not a number leads to no call and still exits 0.
    QCOMPARE(Run(exe, {"/a", "abc"}, env), 0);
    QVERIFY(!QFile::exists(QString::fromStdString(dir.Path("log"))));
    // With mpr.dll removed, the same call must still exit 0.
    QFile::remove(QString::fromStdString(dir.Path("mpr.dll")));
    QCOMPARE(Run(exe, {"/a", "1234"}, env), 0);
  }

  void helpAndVersionAnswerOnStandardOutput() {
    Scratch dir;
    const QString exe = InstallSaver(dir);
    QByteArray out;
    // Help goes to standard output with exit code 0.
    QCOMPARE(Run(exe, {"--help"}, Offscreen(), &out, nullptr, 5000), 0);
    QVERIFY(out.startsWith("usage: "));
    QVERIFY(out.contains("/p ID"));
    QCOMPARE(Run(exe, {"--version"}, Offscreen(), &out, nullptr, 5000), 0);
    // The version line uses the installed name MyShow, not the build name.
    QCOMPARE(out, QByteArray("MyShow 0.1\n"));
  }

  // A preview whose host is not there ends at once and says so.
  // The message names the window as it was typed.
  void previewWithoutItsHostEnds_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("echo");
    // The id is given in decimal, in hex with 0x in either case, and with leading zeros; each form
    // must be echoed back unchanged.
    QTest::newRow("/p") << QStringList{"/p", "123456"} << QByteArray("123456");
    QTest::newRow("/p, hexadecimal") << QStringList{"/p", "0x1E240"} << QByteArray("0x1E240");
    QTest::newRow("--window-id=") << QStringList{"--window-id=0x1e240"} << QByteArray("0x1e240");
    QTest::newRow("--window-id") << QStringList{"--window-id", "00123456"} << QByteArray("00123456");
  }
  void previewWithoutItsHostEnds() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, echo);
    Scratch dir;
    const QString exe = InstallSaver(dir);
    QByteArray err;
    // A missing host window ends the process with exit code 1.
    QCOMPARE(Run(exe, args, Offscreen(), nullptr, &err, 10000), 1);
    QVERIFY2(err.contains("host window " + echo + " does not exist"), err.constData());
  }

  // A show that can only stay black says why on standard error.
  void blackShowSaysWhy_data() {
    QTest::addColumn<QByteArray>("settings");  // "<none>" for no file
    QTest::addColumn<QByteArray>("why");
    // The trailing space checks that more text follows the phrase.
    QTest::newRow("no settings file") << QByteArray("<none>") << QByteArray("no settings file ");
    QTest::newRow("no picture found")
        << QByteArray("[Pictures]\nlost.jpg=1\n") << QByteArray("none of the 1 pictures listed in ");
    // bad.jpg and bad.gif exist but hold no decodable image: one is plain text, the other only a
    // header.
    QTest::newRow("no picture can be shown")
        << QByteArray("[Set]\nImageInterval=1\n[Pictures]\nbad.jpg=1\nbad.gif=1\n")
        << QByteArray("no picture of the list can be shown");
  }
  void blackShowSaysWhy() {
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, why);
    Scratch dir;
    const QString exe = InstallSaver(dir);
    if (settings != "<none>") dir.Write("MyShow.002", settings);
    dir.Write("bad.jpg", "not a picture");
    dir.Write("bad.gif", "GIF89a");
    QByteArray err;
    // The show never ends by itself, so this wait ends in a kill. The exit code is ignored, but
    // standard error is still read.
    Run(exe, {"/s"}, Offscreen(), nullptr, &err, 4000);  // the show runs on until stopped
    QVERIFY2(err.contains("MyShow: " + why), err.constData());
    QVERIFY(err.contains("the show stays black\n"));
  }

  void checkPrintsWhatAProjectHolds() {
    Scratch dir;
    const std::string picture = dir.Write("pics/cat.jpg", "x");
    dir.Write("proj/beside.gif", "x");
    // The project uses CRLF line ends, a hex interval (0x10 = 16), the AddtionalText key with
    // non-ASCII text, and an absolute picture. It also lists one picture relative to the project
    // and one that does not exist, and disables transition 120.
    const std::string project =
        dir.Write("proj/Holiday.dor",
                  "[Set]\r\nImageInterval=0x10\r\nBackgroundColor=255\r\n[Caption]\r\nposition="
                  "3\r\nAddtionalText=\"Ünï\"\r\n"
                  "[Pictures]\r\n" +
                      QByteArray::fromStdString(picture) +
                      "=1\r\nbeside.gif=1\r\nlost.jpg=1\r\n[Transitions]\r\n120=0\r\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QByteArray out;
    QCOMPARE(Run(QString::fromStdString(BuildDir() + "/dorixtool"),
                 {"check", QString::fromStdString(project)}, env, &out),
             0);
    QJsonParseError error{};
    const QJsonObject o = QJsonDocument::fromJson(out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(o["ImageInterval"].toInt(), 16);
    QCOMPARE(o["BackgroundColor"].toInt(), 255);
    QCOMPARE(o["CaptionPosition"].toInt(), 3);
    QCOMPARE(o["AdditionalText"].toString(), QString("Ünï"));
    // beside.gif is resolved against the project's folder, while lost.jpg is kept as written under
    // MissingPictures.
    QCOMPARE(o["PictureList"].toArray(), (QJsonArray{QString::fromStdString(picture),
                                                     QString::fromStdString(dir.Path("proj/beside.gif"))}));
    QCOMPARE(o["MissingPictures"].toArray(), QJsonArray{"lost.jpg"});
    const QJsonArray effects = o["EnabledTransitions"].toArray();
    // 122 transitions are expected, with 40 and 0 absent and 41 present.
    QCOMPARE(effects.size(), 122);
    QVERIFY(!effects.contains(40) && effects.contains(41) && !effects.contains(0));
    // The default of true makes a missing key fail this check.
    QCOMPARE(o["EveryMonitor"].toBool(true), false);  // absent from the file: off
    // Exactly 39 keys are expected, so any field added to the output changes this count.
    QCOMPARE(o.keys().size(), 39);

    // An empty file reads as the defaults.
    QCOMPARE(Run(QString::fromStdString(BuildDir() + "/dorixtool"),
                 {"check", QString::fromStdString(dir.Write("empty.dor", ""))}, env, &out),
             0);
    // An empty file yields the default EffectSpeed of 3.
    QCOMPARE(QJsonDocument::fromJson(out).object()["EffectSpeed"].toInt(), 3);
  }

  // What is no settings file is said so on standard error, never printed as defaults.
  void checkRefusesWhatIsNoSettingsFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("missing") << "no.dor" << QByteArray("does not exist");
    QTest::newRow("a directory") << "folder" << QByteArray("is a directory");
    QTest::newRow("not text") << "photo.dor" << QByteArray("is not a text file");
  }
  void checkRefusesWhatIsNoSettingsFile() {
    QFETCH(QString, file);
    QFETCH(QByteArray, problem);
    Scratch dir;
    QDir().mkpath(QString::fromStdString(dir.Path("folder")));
    // The length is given explicitly because the bytes contain zeros, which would otherwise cut
    // the array short.
    dir.Write("photo.dor", QByteArray("\xff\xd8\xff\xe0\0\x10JFIF\0", 12));
    QByteArray out, err;
    const QString path = QString::fromStdString(dir.Path(file.toStdString()));
    // Each refusal exits 1, leaves standard output empty, and writes exactly one line: the tool's
    // prefix, the path, then the problem.
    QCOMPARE(Run(QString::fromStdString(BuildDir() + "/dorixtool"), {"check", path},
                 QProcessEnvironment::systemEnvironment(), &out, &err),
             1);
    QVERIFY(out.isEmpty());
    QCOMPARE(err, "dorixtool check: " + path.toUtf8() + " " + problem + "\n");
  }

  void toolHelpGoesToStandardOutput() {
    const QString tool = QString::fromStdString(BuildDir() + "/dorixtool");
    QByteArray out, err;
    QCOMPARE(Run(tool, {"--help"}, QProcessEnvironment::systemEnvironment(), &out, &err), 0);
    QVERIFY(out.startsWith("usage: dorixtool") && out.contains("--reverse") && err.isEmpty());
    // The summary at the top names every command the tool has.
    const QByteArray summary = out.left(out.indexOf("\n  check"));
    for (const char* command :
         {"dorixtool check ", "dorixtool frame ", "dorixtool export ", "dorixtool --help"})
      QVERIFY2(summary.contains(command), summary.constData());
    // An unknown option exits 2, with usage on standard error and nothing on standard output.
    QCOMPARE(Run(tool, {"--bogus"}, QProcessEnvironment::systemEnvironment(), &out, &err), 2);
    QVERIFY(out.isEmpty() && err.startsWith("usage: dorixtool"));
  }
};

// Only child processes are started, so no GUI application is needed.
QTEST_GUILESS_MAIN(StartupTest)
#include "StartupTest.moc"
