#include <signal.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "installer/Compiler.h"
#include "support/PlainUser.h"
#include "support/TestSupport.h"

using dorix::test::BuildDir;
using dorix::test::PlainUser;
using dorix::test::Scratch;

namespace {

// Files whose names start with what a hostile name's command would create, below folder.
QStringList Planted(const QString& folder) {
  QStringList found;
  QDirIterator it(folder, {"PWNED*"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) found << it.next();
  return found;
}

// A folder of links to every program of this machine but those named: PATH for a
// machine that lacks them.
QString PathWithout(const Scratch& dir, const QStringList& missing) {
  const QString bin = QString::fromStdString(dir.Path("stock-bin"));
  QDir().mkpath(bin);
  for (const QString& folder : {QStringLiteral("/usr/bin"), QStringLiteral("/bin")})
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::System))
      if (!missing.contains(f.fileName()) && !QFileInfo::exists(bin + "/" + f.fileName()))
        QFile::link(f.absoluteFilePath(), bin + "/" + f.fileName());
  return bin;
}

}  // namespace

// dorixbuild.exe as the builder starts it: one argument, reports on standard output.
class CompilerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Scratch> dir_;

  struct Run {
    int exitCode;
    QStringList lines;
  };

  static QString Compiler() { return QString::fromStdString(BuildDir() + "/Compile/dorixbuild.exe"); }

  Run Compile(const QStringList& args, const QString& path = {}, const QString& tmpdir = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!path.isNull()) env.insert("PATH", path);
    if (!tmpdir.isNull()) env.insert("TMPDIR", tmpdir);
    p.setProcessEnvironment(env);
    p.start(Compiler(), args);
    if (!p.waitForFinished(120000)) p.kill();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    return {p.exitCode(), out.split('\n', Qt::SkipEmptyParts)};
  }

  // A script for the saver name (quoted and its braces doubled as the builder writes it) that writes
  // outDir/setup.exe.
  QByteArray Script(const QByteArray& files, const QByteArray& name = "Beach", QByteArray outDir = {}) {
    const QByteArray d = QByteArray::fromStdString(dir_->Path());
    if (outDir.isEmpty()) outDir = d + "out/";
    QByteArray quoted = name;
    quoted.replace('"', "\"\"").replace("{", "{{");
    return "[Setup]\r\nAppName=\"" + quoted + "\"\r\nAppVerName=\"" + quoted +
           "\"\r\nDefaultDirName={pf}\\Beach\r\n"
           "DefaultGroupName=Beach\r\noutputdir=\"" +
           outDir +
           "\"\r\nOutputBaseFilename=\"setup\"\r\n[Files]\r\n"
           "Source:\"" +
           d + "exe/DorixSaver.scr\"; DestDir: \"{sys}\\\"; DestName: \"Beach.scr\"\r\n" + files +
           "[Registry]\r\nRoot: HKCU; Subkey: \"Software\\Quillon\\Beach\"; ValueType: string; ValueName: "
           "\"\"; "
           "ValueData: {app}; flags: uninsdeletekey\r\n";
  }

  // An installer run with a clean environment: its output and error output, and its
  // exit code.
  static Run Installer(const QStringList& command, const QProcessEnvironment& env, const QString& folder) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(120000)) p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll()).split('\n', Qt::SkipEmptyParts)};
  }

 private slots:
  void init() {
    dir_ = std::make_unique<Scratch>();
    dir_->Write("exe/DorixSaver.scr", "#!/bin/sh\necho saver\n");
    dir_->Write("exe/mpegdll.dll", "module");
    dir_->Write("pics/Sun.JPG", "picture");
  }

  void writesASelfExtractingInstaller() {
    const QByteArray d = QByteArray::fromStdString(dir_->Path());
    // The program's own files are found ignoring case; user files as written.
    dir_->Write("c/temp.iss", Script("Source:\"" + d +
                                     "pics/Sun.JPG\"; DestDir: \"{app}\\sample\"\r\n"
                                     "Source:\"" +
                                     d + "exe/MPEGDLL.DLL\"; DestDir: \"{sys}\\\"\r\n"));
    const Run run = Compile({QString::fromStdString(dir_->Path("c/temp.iss"))});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.lines.isEmpty());
    for (int i = 0; i + 1 < run.lines.size(); ++i)
      QVERIFY2(run.lines[i].startsWith("10000 "), qPrintable(run.lines[i]));
    QCOMPARE(run.lines.last(), "0 " + QString::fromStdString(dir_->Path("out/setup.exe")));
    struct stat st {};
    QVERIFY(stat(dir_->Path("out/setup.exe").c_str(), &st) == 0 && (st.st_mode & 0100));
    QVERIFY(dir_->Read("out/setup.exe").startsWith("#!/bin/sh"));
    // What it carries: the script pointing into it, the files, the modules, the setup program.
    QProcess list;
    list.start(QString::fromStdString(dir_->Path("out/setup.exe")), {"--list"});
    QVERIFY(list.waitForFinished(30000));
    const QString listing = QString::fromUtf8(list.readAllStandardOutput());
    for (const char* name : {"setup.iss", "dorixsetup", "packages.ini", "files/1/DorixSaver.scr",
                             "files/2/Sun.JPG", "files/3/mpegdll.dll", "PASSWORD.CPL", "MPR.DLL"})
      QVERIFY2(listing.contains(name), qPrintable(listing));
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QString::fromStdString(dir_->Path("out/setup.exe")), {"--check"});
    QVERIFY(check.waitForFinished(30000));
    QCOMPARE(check.exitCode(), 0);
    QVERIFY(QString::fromUtf8(check.readAllStandardOutput()).contains("SHA256 checksums are OK"));
  }

  void failures_data() {
    QTest::addColumn<QByteArray>("files");   // [Files] lines after the saver's
    QTest::addColumn<QString>("outputdir");  // replaces the output folder when set
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing source") << QByteArray(
                                           "Source:\"/nowhere/sun.jpg\"; DestDir: \"{app}\\sample\"\r\n")
                                    << "" << 3 << "Line 10: source file not found: /nowhere/sun.jpg";
    QTest::newRow("malformed line") << QByteArray("Source:\"/a.jpg\" DestDir: \"{app}\"\r\n") << "" << 2
                                    << "Line 10: text after the quoted value of Source";
    QTest::newRow("unwritable output folder")
        << QByteArray() << "pics/Sun.JPG/out/" << 4 << "Cannot create the output folder";
  }

  void failures() {
    QFETCH(QByteArray, files);
    QFETCH(QString, outputdir);
    QFETCH(int, code);
    QFETCH(QString, text);
    QByteArray script = Script(files);
    if (!outputdir.isEmpty())
      script.replace(QByteArray::fromStdString(dir_->Path("out/")),
                     QByteArray::fromStdString(dir_->Path()) + outputdir.toUtf8());
    dir_->Write("out/setup.exe", "an earlier installer");
    dir_->Write("c/temp.iss", script);
    const Run run = Compile({QString::fromStdString(dir_->Path("c/temp.iss"))});
    QCOMPARE(run.exitCode, code);
    QVERIFY2(run.lines.last().startsWith(QString::number(code) + " "), qPrintable(run.lines.join('\n')));
    QVERIFY2(run.lines.join('\n').contains(text), qPrintable(run.lines.join('\n')));
    QVERIFY(run.lines.contains("10000 Error: " +
                               run.lines.last().section(' ', 1)));  // the builder shows progress only
    QCOMPARE(dir_->Read("out/setup.exe"), QByteArray("an earlier installer"));
  }

  // makeself missing, or failing after it has begun to write: no installer, and an
  // earlier one of the same name stays as it was.
  void makeselfFailures_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("text");
    QTest::newRow("not installed") << false << "5 makeself cannot be started (is it installed?)";
    QTest::newRow("fails part way") << true << "5 makeself failed";
  }

  void makeselfFailures() {
    QFETCH(bool, present);
    QFETCH(QString, text);
    // A makeself that writes half an archive (its third argument from the end) and fails.
    dir_->Write("bin/makeself", "#!/bin/sh\neval out=\\${$(($# - 2))}\necho half > \"$out\"\nexit 1\n");
    QFile::setPermissions(QString::fromStdString(dir_->Path("bin/makeself")),
                          QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    dir_->Write("out/setup.exe", "an earlier installer");
    dir_->Write("c/temp.iss", Script({}));
    const Run run = Compile({QString::fromStdString(dir_->Path("c/temp.iss"))},
                            QString::fromStdString(present ? dir_->Path("bin") : dir_->Path("none")));
    QCOMPARE(run.exitCode, 5);
    QCOMPARE(run.lines.last(), text);
    QCOMPARE(QDir(QString::fromStdString(dir_->Path("out"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{"setup.exe"});
    QCOMPARE(dir_->Read("out/setup.exe"), QByteArray("an earlier installer"));
  }

  // Whatever the saver's name holds, the installer's shell header only shows it: on
  // --info, --check and a real install by a plain user, no command in a name runs.
  // Names a script cannot carry (control characters) go to makeself directly, with the
  // label the compiler would give it.
  void hostileNamesRunNothing_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("shown");  // what --info identifies the installer as; empty: not compared
    QTest::addColumn<bool>("viaScript");
    auto row = [](const char* tag, const QByteArray& name, const QByteArray& shown, bool viaScript = true) {
      QTest::newRow(tag) << name << shown << viaScript;
    };
    row("command substitution", "Sun $(cd;touch PWNED)", "Sun $(cd;touch PWNED)");
    row("backticks", "Sun `cd;touch PWNED`", "Sun `cd;touch PWNED`");
    row("double quotes", "Sun\"; cd; touch PWNED; \"", "Sun\"; cd; touch PWNED; \"");
    row("backslash before a quote", "Sun\\\"; cd; touch PWNED; #", "");
    row("trailing backslash", "Sun $(cd;touch PWNED) \\", "");
    row("single quotes", "Mom's $(cd;touch PWNED2) 'x'", "Mom's $(cd;touch PWNED2) 'x'");
    row("variables", "Sun $HOME ${PATH} $((6*7))", "Sun $HOME ${PATH} $((6*7))");
    row("percent", "100% $(cd;touch PWNED)", "");
    row("line break", "Sun\n$(cd;touch PWNED)\n`cd;touch PWNED3`", "Sun $(cd;touch PWNED) `cd;touch PWNED3`",
        false);
    row("carriage return and tab", "Sun\r\t\"; cd; touch PWNED; \"", "Sun  \"; cd; touch PWNED; \"", false);
  }

  void hostileNamesRunNothing() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    QFETCH(bool, viaScript);
    PlainUser user;
    QVERIFY2(user.Ready(), qPrintable(user.Error()));
    const QString home = user.Home();
    const QString installer = home + "/out/setup.exe";
    if (viaScript) {
      dir_->Write("c/temp.iss", Script({}, name, (home + "/out/").toUtf8()));
      const Run run = Compile({QString::fromStdString(dir_->Path("c/temp.iss"))});
      QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    } else {
      // A payload that only says it ran.
      dir_->Write("payload/start", "#!/bin/sh\necho Installed.\n");
      QFile::setPermissions(
          QString::fromStdString(dir_->Path("payload/start")),
          QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther);
      QDir().mkpath(home + "/out");
      QProcess p;
      p.setProcessChannelMode(QProcess::MergedChannels);
      p.start("makeself",
              {"--quiet", "--nox11", "--nowait", "--noprogress", "--sha256",
               QString::fromStdString(dir_->Path("payload")), installer,
               QString::fromStdString(dorix::installer::MakeselfLabel(name.toStdString())), "./start"});
      QVERIFY(p.waitForFinished(60000));
      QVERIFY2(p.exitCode() == 0, p.readAll().constData());
    }
    QVERIFY(user.Give(home + "/out"));
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("TMPDIR", home);
    env = user.Environment(env);
    const Run info = Installer(user.Command(installer, {"--info"}), env, home);
    QCOMPARE(info.exitCode, 0);
    if (!shown.isEmpty())
      QVERIFY2(info.lines.contains("Identification: " + shown), qPrintable(info.lines.join('\n')));
    const Run check = Installer(user.Command(installer, {"--check"}), env, home);
    QVERIFY2(check.exitCode == 0 && check.lines.join('\n').contains("SHA256 checksums are OK"),
             qPrintable(check.lines.join('\n')));
    const Run install = Installer(user.Command(installer), env, home);
    QVERIFY2(install.exitCode == 0 &&
                 install.lines.join('\n').contains(viaScript ? " is installed." : "Installed."),
             qPrintable(install.lines.join('\n')));
    QCOMPARE(Planted(home), QStringList());
    QCOMPARE(Planted(QString::fromStdString(dir_->Path())), QStringList());
  }

  void needsExactlyOneArgument() {
    QCOMPARE(Compile({}).exitCode, 1);
    const Run two = Compile({"a", "b"});
    QCOMPARE(two.exitCode, 1);
    QVERIFY(two.lines.last().startsWith("1 "));
    const Run missing = Compile({QString::fromStdString(dir_->Path("none.iss"))});
    QCOMPARE(missing.exitCode, 2);
    QVERIFY(missing.lines.last().startsWith("2 Cannot read the script"));
  }
};

QTEST_GUILESS_MAIN(CompilerTest)
#include "CompilerTest.moc"
