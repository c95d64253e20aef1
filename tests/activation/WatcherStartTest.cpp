// The idle watcher as a session gets it: the autostart entry started by a real
// desktop-entry launcher (GLib's, as GNOME's session and most menus use it) whatever the
// watcher's path holds, and what StartWatcher makes of the watcher's answers.
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include "activation/WatcherAutostart.h"
#include "support/TestSupport.h"

using namespace dorix::activation;
using dorix::test::Scratch;

// Each test function gets a fresh Scratch folder from init, with HOME and XDG_CONFIG_HOME pointed
// inside it, so each test starts from an empty home of its own.
class WatcherStartTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Scratch> dir_;

  // Writes body after a /bin/sh line to folder/dorixidle below the scratch folder, makes it
  // executable (0755) and returns its full path; folder may hold blanks, quotes or shell
  // characters, which the rows below rely on.
  std::string Script(const std::string& folder, const QByteArray& body) {
    const std::string path = dir_->Write(folder + "/dorixidle", "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
  }

 private slots:
  // QtTest runs init before every test function, so the Scratch of the previous test is replaced
  // here.
  void init() {
    dir_ = std::make_unique<Scratch>();
    qputenv("HOME", QByteArray::fromStdString(dir_->Path("home")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_->Path("home/.config")));
  }

  // The launcher starts exactly the watcher, with no arguments, and nothing else runs.
  void autostartStartsTheWatcher_data() {
    // Each folder name holds characters that a desktop entry's Exec line or a shell treats
    // specially; if the path were ever run through a shell, the $(...) and backtick rows would
    // create PWN1 or PWN2 in the working folder.
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << "lib";
    QTest::newRow("blanks") << "my lib/saver folder";
    QTest::newRow("quotes") << "Mom's \"lib\"";
    QTest::newRow("command substitution") << "x$(touch PWN1)y";
    QTest::newRow("backticks") << "a`touch PWN2`b";
    // %f and %u are desktop-entry field codes a launcher expands, and %% is a literal percent, so
    // a path holding them must reach the watcher unchanged.
    QTest::newRow("field code") << "100%f %u %%";
    QTest::newRow("backslash and dollar") << "back\\slash $HOME \\$x";
    QTest::newRow("semicolon and ampersand") << "semi; colon & bang! ~ #x";
  }

  void autostartStartsTheWatcher() {
    QFETCH(QString, folder);
    const std::string watcher =
        Script(folder.toStdString(), "printf '%s\\n%s\\n' \"$0\" \"$#\" > \"$WATCHER_RAN\"\n");
    const std::string ran = dir_->Path("ran");
    QVERIFY(WriteWatcherAutostart(watcher) == AutostartChange::Written);
    QProcess gio;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WATCHER_RAN", QString::fromStdString(ran));
    gio.setProcessEnvironment(env);
    // gio runs in the scratch root, so a touch from a command substitution would leave PWN1 or
    // PWN2 exactly where the final loop looks.
    gio.setWorkingDirectory(QString::fromStdString(dir_->Path()));
    gio.start("gio", {"launch", QString::fromStdString(WatcherAutostartPath())});
    QVERIFY(gio.waitForFinished(10000));
    // On failure the message carries gio's error output and the entry's text, to show how the Exec
    // line was written.
    QVERIFY2(gio.exitCode() == 0, gio.readAllStandardError() + dorix::test::ReadFile(WatcherAutostartPath()));
    // gio can finish before the launched watcher has written its file, so the test polls instead
    // of checking once.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromStdString(ran)), 5000);
    // Polled as well: the file may exist before printf has written both lines.
    QTRY_COMPARE_WITH_TIMEOUT(dorix::test::ReadFile(ran), QByteArray::fromStdString(watcher + "\n0\n"), 5000);
    for (const char* pwned : {"PWN1", "PWN2"})
      QVERIFY(!QFile::exists(QString::fromStdString(dir_->Path(pwned))));
  }

  // GNOME and KDE on systemd start autostart entries through
  // systemd-xdg-autostart-generator, whose unit must be clean for systemd and start
  // exactly the watcher: wherever it lies below HOME, whatever HOME holds. Elsewhere a
  // path with $, `, \ or % is one it cannot start, and that is said.
  void systemdStartsTheWatcher_data() {
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("folder");  // relative to home; "../x" lies beside it
    // starts is what SystemdStartsWatcher must answer; hostile characters in HOME alone still
    // start, the same characters in the path below HOME or outside it do not.
    QTest::addColumn<bool>("starts");
    QTest::newRow("plain") << "home"
                           << ".local/lib/dorixsaver" << true;
    QTest::newRow("blanks and quotes") << "home"
                                       << "Mom's \"lib\" here" << true;
    QTest::newRow("hostile HOME") << "h$o`m`e\\ 100%f"
                                  << ".local/lib/dorixsaver" << true;
    QTest::newRow("hostile folder below HOME") << "home"
                                               << "a$b`c`\\d 100%f" << false;
    QTest::newRow("plain folder outside HOME") << "home"
                                               << "../build" << true;
    QTest::newRow("hostile folder outside HOME") << "home"
                                                 << "../bu$ld" << false;
  }
  void systemdStartsTheWatcher() {
    QFETCH(QString, home);
    QFETCH(QString, folder);
    QFETCH(bool, starts);
    const char generator[] = "/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator";
    // Without the generator there is nothing to run the entry through, so the whole test is
    // skipped.
    if (!QFile::exists(generator)) QSKIP("systemd's autostart generator is not installed");
    const std::string homePath = dir_->Path(home.toStdString());
    QDir().mkpath(QString::fromStdString(homePath));
    qputenv("HOME", QByteArray::fromStdString(homePath));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(homePath + "/.config"));
    // cleanPath resolves the "../x" rows, so home "home" with "../build" gives
    // <scratch>/build/dorixidle, the path the entry must name.
    const std::string watcher =
        QDir::cleanPath(QString::fromStdString(homePath + "/" + folder.toStdString() + "/dorixidle"))
            .toStdString();
    const std::string ran = dir_->Path("ran");
    // substr makes the path relative to the scratch root for Write, which holds because every
    // watcher path starts with dir_->Path(); the script records its folder as cd and pwd resolve
    // it, its name, and its argument count.
    const std::string script = dir_->Write(watcher.substr(dir_->Path().size()),
                                           "#!/bin/sh\nprintf '%s/%s\\n%s\\n' \"$(cd \"$(dirname \"$0\")\" "
                                           "&& pwd)\" \"$(basename \"$0\")\" \"$#\" > '" +
                                               QByteArray::fromStdString(ran) + "'\n");
    chmod(script.c_str(), 0755);
    // The prediction is checked before the entry is written; when it is false the entry is still
    // written but never handed to the generator.
    QCOMPARE(SystemdStartsWatcher(watcher, homePath), starts);
    QVERIFY(WriteWatcherAutostart(watcher) == AutostartChange::Written);
    if (!starts) return;

    const QString units = QString::fromStdString(dir_->Path("units"));
    QDir().mkpath(units);
    // A fresh environment, not the system's: XDG_CONFIG_DIRS points at a scratch path so no system
    // autostart entry becomes a unit beside the watcher's, which the one-unit check below needs.
    QProcessEnvironment env;
    env.insert("HOME", QString::fromStdString(homePath));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(homePath + "/.config"));
    env.insert("XDG_CONFIG_DIRS", QString::fromStdString(dir_->Path("none")));
    env.insert("PATH", "/usr/bin:/bin");
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // A systemd generator takes its normal, early and late output folders as three arguments; all
    // go to the same folder here.
    run.start(generator, {units, units, units});
    QVERIFY(run.waitForFinished(10000));
    const QStringList made = QDir(units).entryList({"*.service"});
    QVERIFY2(made.size() == 1, run.readAll().constData());
    const QString unit = units + "/" + made.first();
    // systemd itself reads the unit: no setting it would refuse or read otherwise.
    QProcess verify;
    verify.setProcessChannelMode(QProcess::MergedChannels);
    // --man=no skips checking Documentation= man pages; the check passes only on exit code 0 with
    // no output at all, so warnings fail it too.
    verify.start("systemd-analyze", {"verify", "--man=no", unit});
    QVERIFY(verify.waitForFinished(20000));
    const QByteArray said = verify.readAll();
    QVERIFY2(verify.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());

    // And what it runs: ExecStart= read as systemd reads it (words; double quotes, in
    // which a backslash escapes), started as the user manager would, from HOME.
    const QByteArray text = dorix::test::ReadFile(unit.toStdString());
    // The 11 skipped bytes are "\nExecStart=", one newline plus ten characters.
    const int at = text.indexOf("\nExecStart=");
    QVERIFY(at >= 0);
    QByteArray line = text.mid(at + 11, text.indexOf('\n', at + 1) - at - 11);
    while (!line.isEmpty() && QByteArray(":-@+!").contains(line[0])) line.remove(0, 1);
    QStringList argv;
    QByteArray word;
    bool quoted = false;
    bool inWord = false;
    // A double quote toggles quoting and marks a word begun, so "" gives an empty argument; a
    // backslash takes the next byte as is; a blank outside quotes ends a word. Example: "/h/a
    // b/dorixidle" becomes the one argument /h/a b/dorixidle.
    for (int i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '"') {
        quoted = !quoted;
        inWord = true;
      } else if (c == '\\' && i + 1 < line.size()) {
        word += line[++i];
        inWord = true;
      } else if (c == ' ' && !quoted) {
        if (inWord) argv << QString::fromUtf8(word);
        word.clear();
        inWord = false;
      } else {
        word += c;
        inWord = true;
      }
    }
    if (inWord) argv << QString::fromUtf8(word);
    QProcess started;
    started.setProcessEnvironment(env);
    // Started from HOME, as the user manager starts units, with the environment given to the
    // generator.
    started.setWorkingDirectory(QString::fromStdString(homePath));
    started.start(argv.first(), argv.mid(1));
    QVERIFY(started.waitForFinished(10000));
    // The recorded folder and name must rebuild the cleaned watcher path, with no arguments.
    QTRY_COMPARE_WITH_TIMEOUT(dorix::test::ReadFile(ran), QByteArray::fromStdString(watcher + "\n0\n"), 5000);
  }

  // WatcherBeside looks for an executable dorixidle in the folder of the given program: found
  // beside lib/My Show.scr, nothing beside home/My Show.scr, and nothing once the script loses its
  // execute bits.
  void theWatcherBesideAProgram() {
    const std::string watcher = Script("lib", "");
    QCOMPARE(WatcherBeside(dir_->Path("lib/My Show.scr")), watcher);
    QCOMPARE(WatcherBeside(dir_->Path("home/My Show.scr")), std::string());
    chmod(watcher.c_str(), 0644);  // not a program
    QCOMPARE(WatcherBeside(dir_->Path("lib/My Show.scr")), std::string());
  }

  // dorixidle --detach answers with its exit status and says why on its error output.
  void whatTheWatcherSays_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("why");
    // The script exits 9 unless its first argument is --detach, so the Watching row also proves
    // StartWatcher passes it.
    QTest::newRow("watching") << QByteArray("[ \"$1\" = --detach ] || exit 9\nexit 0\n")
                              << int(WatcherStatus::Watching) << "";
    QTest::newRow("one watches already")
        << QByteArray("echo 'dorixidle: already watching x11-0 (pid 12)' >&2\nexit 3\n")
        << int(WatcherStatus::AlreadyWatching) << "dorixidle: already watching x11-0 (pid 12)";
    // The two lines of error output come back as one: the newline becomes "; " and the last one is
    // dropped, so "…session:" and "  x11: no display" give "…session:;   x11: no display".
    QTest::newRow("nothing to watch")
        << QByteArray(
               "printf 'dorixidle: no idle source in this session:\\n  x11: no display\\n' >&2\nexit 1\n")
        << int(WatcherStatus::NoIdleSource)
        << "dorixidle: no idle source in this session:;   x11: no display";
    // A usage exit (2) and a SIGKILL both count as NotStarted, with nothing said.
    QTest::newRow("usage") << QByteArray("exit 2\n") << int(WatcherStatus::NotStarted) << "";
    QTest::newRow("killed") << QByteArray("kill -9 $$\n") << int(WatcherStatus::NotStarted) << "";
  }

  void whatTheWatcherSays() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, why);
    const WatcherStart start = StartWatcher(Script("lib", body));
    QCOMPARE(int(start.status), status);
    QCOMPARE(QString::fromStdString(start.why), why);
    // Every status, the failures included, has some text to show.
    QVERIFY(!WatcherStartText(start).empty());
  }

  // The watcher stays in the background: the start waits for its answer, not its end.
  void theStartDoesNotWaitForTheWatcher() {
    QElapsedTimer clock;
    clock.start();
    // The script leaves sleep 20 running with its streams on /dev/null and its pid in "$0.pid",
    // then exits 0; only a wait for the sleep itself could push the start past 10 s.
    const WatcherStart start = StartWatcher(
        Script("lib", "( exec sleep 20 ) </dev/null >/dev/null 2>&1 &\necho $! > \"$0.pid\"\nexit 0\n"));
    QCOMPARE(int(start.status), int(WatcherStatus::Watching));
    QVERIFY(clock.elapsed() < 10000);
    const QByteArray pid = dorix::test::ReadFile(dir_->Path("lib/dorixidle.pid")).trimmed();
    QVERIFY(!pid.isEmpty());
    // Ends the sleep so it does not outlive the test.
    QProcess::execute("kill", {QString::fromLatin1(pid)});
  }

  void aMissingWatcherIsNotStarted() {
    // Nothing exists at that path, so the start fails to run anything; StartWatcherFor with an
    // empty argument answers false.
    const WatcherStart start = StartWatcher(dir_->Path("lib/dorixidle"));
    QCOMPARE(int(start.status), int(WatcherStatus::NotStarted));
    QVERIFY(!StartWatcherFor({}));
  }
};

QTEST_GUILESS_MAIN(WatcherStartTest)
#include "WatcherStartTest.moc"
