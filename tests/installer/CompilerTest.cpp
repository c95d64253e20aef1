#include <signal.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "base/FileName.h"
#include "installer/Compiler.h"
#include "installer/ElfRooms.h"
#include "installer/InstalledRuntime.h"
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

  // What the installer lists (--list), then "--- packed.tar.gz" and what its gzip
  // archive holds, in tar's long listing.
  QString Listing(const std::string& installer) {
    QProcess list;
    list.start(QString::fromStdString(installer), {"--list"});
    list.waitForFinished(30000);
    const std::string target = dir_->Path("listed");
    QProcess unpack;
    unpack.start(QString::fromStdString(installer), {"--noexec", "--target", QString::fromStdString(target)});
    unpack.waitForFinished(30000);
    QProcess inner;
    inner.start("tar", {"-tvzf", QString::fromStdString(target + "/packed.tar.gz")});
    inner.waitForFinished(30000);
    QDir(QString::fromStdString(target)).removeRecursively();
    return QString::fromUtf8(list.readAllStandardOutput()) + "--- packed.tar.gz\n" +
           QString::fromUtf8(inner.readAllStandardOutput());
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
    // The packer's own chatter is not the build's progress.
    const QRegularExpression noise("crc|md5|header is|about to compress|archive|sha256|self-extract",
                                   QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : run.lines) QVERIFY2(!noise.match(line).hasMatch(), qPrintable(line));
    struct stat st {};
    QVERIFY(stat(dir_->Path("out/setup.exe").c_str(), &st) == 0 && (st.st_mode & 0100));
    QVERIFY(dir_->Read("out/setup.exe").startsWith("#!/bin/sh"));
    // What it carries: the script pointing into it, the files, the modules, the setup
    // program; the picture stored as it is, the rest in the gzip archive.
    const QString listing = Listing(dir_->Path("out/setup.exe"));
    for (const char* name :
         {"setup.iss", "dorixsetup", "runtime.tar.xz", "unxz", "start", "files/1/DorixSaver.scr",
          "files/2/Sun.JPG", "files/3/mpegdll.dll", "PASSWORD.CPL", "MPR.DLL", "dorixidle"})
      QVERIFY2(listing.contains(name), qPrintable(listing));
    QVERIFY2(listing.section("--- packed.tar.gz", 0, 0).contains("./files/2/Sun.JPG"), qPrintable(listing));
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
    // A makeself that writes half an archive (its fourth argument from the end) and fails.
    dir_->Write("bin/makeself",
                "#!/bin/sh\neval out=\\${$(($# - 3))}\necho half > \"$out\" && : > \"$MARK\"\nexit 1\n");
    QFile::setPermissions(QString::fromStdString(dir_->Path("bin/makeself")),
                          QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    dir_->Write("out/setup.exe", "an earlier installer");
    dir_->Write("c/temp.iss", Script({}));
    qputenv("MARK", QByteArray::fromStdString(dir_->Path("wrote")));
    const QString withoutMakeself = PathWithout(*dir_, {"makeself"});
    const Run run = Compile(
        {QString::fromStdString(dir_->Path("c/temp.iss"))},
        present ? QString::fromStdString(dir_->Path("bin")) + ":" + withoutMakeself : withoutMakeself);
    qunsetenv("MARK");
    QCOMPARE(run.exitCode, 5);
    QCOMPARE(run.lines.last(), text);
    QCOMPARE(QFile::exists(QString::fromStdString(dir_->Path("wrote"))), present);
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

  // makeself under a folder of the compile's own: made private (0700) under TMPDIR,
  // written with umask 077, its temporary files there, and the folder gone at the end.
  void packsInAPrivateFolder() {
    const std::string mark = dir_->Path("seen");
    dir_->Write("bin/makeself",
                "#!/bin/sh\n{ echo \"$TMPDIR\"; umask; stat -c %a \"$TMPDIR\" \"$TMPDIR/..\"; } > \"$MARK\"\n"
                "exec /usr/bin/makeself \"$@\"\n");
    chmod(dir_->Path("bin/makeself").c_str(), 0755);
    QDir().mkpath(QString::fromStdString(dir_->Path("tmp")));
    dir_->Write("c/temp.iss", Script({}));
    qputenv("MARK", QByteArray::fromStdString(mark));
    const Run run = Compile({QString::fromStdString(dir_->Path("c/temp.iss"))},
                            QString::fromStdString(dir_->Path("bin")) + ":" + qgetenv("PATH"),
                            QString::fromStdString(dir_->Path("tmp")));
    qunsetenv("MARK");
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    const QStringList seen = QString::fromUtf8(dir_->Read("seen")).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(seen.size(), 4);
    QVERIFY2(seen[0].startsWith(QString::fromStdString(dir_->Path("tmp/dorixbuild-"))), qPrintable(seen[0]));
    QCOMPARE(seen[1], QString("0077"));
    QCOMPARE(seen[2], QString("700"));  // makeself's own folder
    QCOMPARE(seen[3], QString("700"));  // the compile's, with the payload
    QCOMPARE(QDir(QString::fromStdString(dir_->Path("tmp")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
  }

  // A compile stopped while it packs clears its private folder and its hidden partial
  // installer and ends the packer; one killed outright cannot, and leaves a record
  // that ClearCompileLeftovers follows. An earlier installer stays either way.
  void killedWhilePacking_data() {
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGKILL") << int(SIGKILL);
  }

  void killedWhilePacking() {
    QFETCH(int, sig);
    // A makeself that starts its files, says so, and takes its time.
    dir_->Write(
        "bin/makeself",
        "#!/bin/sh\neval out=\\${$(($# - 3))}\necho half > \"$out\"\necho half > \"$TMPDIR/mkself$$.tar\"\n"
        "echo $$ > \"$MARK\"\nexec sleep 60\n");
    chmod(dir_->Path("bin/makeself").c_str(), 0755);
    QDir().mkpath(QString::fromStdString(dir_->Path("tmp")));
    dir_->Write("out/setup.exe", "an earlier installer");
    dir_->Write("c/temp.iss", Script({}));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", QString::fromStdString(dir_->Path("bin")) + ":" + env.value("PATH"));
    env.insert("TMPDIR", QString::fromStdString(dir_->Path("tmp")));
    env.insert("MARK", QString::fromStdString(dir_->Path("packer")));
    p.setProcessEnvironment(env);
    p.start(Compiler(), {QString::fromStdString(dir_->Path("c/temp.iss"))});
    QTRY_VERIFY_WITH_TIMEOUT(!dir_->Read("packer").isEmpty(), 30000);
    const pid_t packer = dir_->Read("packer").trimmed().toInt();
    const QDir out(QString::fromStdString(dir_->Path("out")));
    QCOMPARE(out.entryList(QDir::Files | QDir::Hidden).size(), 2);  // the partial beside the earlier one
    ::kill(static_cast<pid_t>(p.processId()), sig);
    QVERIFY(p.waitForFinished(30000));
    if (sig == SIGKILL) {
      QCOMPARE(p.exitStatus(), QProcess::CrashExit);
      QCOMPARE(out.entryList(QDir::Files | QDir::Hidden).size(), 2);
      dorix::installer::ClearCompileLeftovers(dir_->Path("tmp"));
    } else {
      QCOMPARE(p.exitCode(), 5);
      QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).endsWith("5 Stopped\n"));
    }
    QCOMPARE(out.entryList(QDir::Files | QDir::Hidden), QStringList{"setup.exe"});
    QCOMPARE(dir_->Read("out/setup.exe"), QByteArray("an earlier installer"));
    QCOMPARE(QDir(QString::fromStdString(dir_->Path("tmp")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    // The packer went with it (gone, or a zombie nobody has reaped yet).
    auto running = [packer] {
      const QByteArray stat = dorix::test::ReadFile("/proc/" + std::to_string(packer) + "/stat");
      return !stat.isEmpty() && !stat.contains(") Z ");
    };
    QTRY_VERIFY_WITH_TIMEOUT(!running(), 10000);
  }

  // On a full output disk makeself prints its write error and still exits 0; the
  // installer is checked before it replaces anything. A real full disk: a small tmpfs
  // as the output folder, in a mount namespace of the compile's own.
  void fullOutputDisk() {
    dir_->Write("c/temp.iss", Script({}, "Beach", QByteArray::fromStdString(dir_->Path("small/"))));
    QDir().mkpath(QString::fromStdString(dir_->Path("small")));
    QProcess p;
    p.start("unshare",
            {"--mount", "sh", "-c",
             "mount -t tmpfs -o size=1m tmpfs \"$1\" || exit 99\n"
             "echo an earlier installer > \"$1/setup.exe\"\n\"$2\" \"$3\"\ncode=$?\n"
             "echo '--- left'\nls -A \"$1\"\necho '--- setup.exe'\ncat \"$1/setup.exe\"\nexit $code\n",
             "sh", QString::fromStdString(dir_->Path("small")), Compiler(),
             QString::fromStdString(dir_->Path("c/temp.iss"))});
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() != 99, "cannot mount a tmpfs in a mount namespace of our own (needs root)");
    QCOMPARE(p.exitCode(), 4);
    const QStringList reports = out.section("--- left", 0, 0).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(
        reports.last().startsWith("4 Cannot write " + QString::fromStdString(dir_->Path("small/setup.exe")) +
                                  ": the installer came out incomplete"),
        qPrintable(out));
    QCOMPARE(out.section("--- left\n", 1).section("--- setup.exe\n", 0, 0), QString("setup.exe\n"));
    QCOMPARE(out.section("--- setup.exe\n", 1), QString("an earlier installer\n"));
  }

  // An output that is a file the build uses is refused before anything is written: the
  // compiler itself (reached directly or through a linked folder), a file it packs, the
  // script. A copy of the program's tree stands in for the build's.
  void ownFilesAreNeverTheOutput_data() {
    QTest::addColumn<QString>("outDir");  // under the scratch folder
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("script");  // the script's name under c/
    QTest::addColumn<QString>("hit");     // the file that must stay as it was
    QTest::newRow("the compiler") << "prog/Compile/"
                                  << "dorixbuild"
                                  << "temp.iss"
                                  << "prog/Compile/dorixbuild.exe";
    QTest::newRow("the compiler through a link") << "link/"
                                                 << "dorixbuild"
                                                 << "temp.iss"
                                                 << "prog/Compile/dorixbuild.exe";
    QTest::newRow("a packed file") << "pics/"
                                   << "Sea"
                                   << "temp.iss"
                                   << "pics/Sea.exe";
    QTest::newRow("the script") << "c/"
                                << "temp"
                                << "temp.exe"
                                << "c/temp.exe";
  }

  void ownFilesAreNeverTheOutput() {
    QFETCH(QString, outDir);
    QFETCH(QString, base);
    QFETCH(QString, script);
    QFETCH(QString, hit);
    const std::string b = BuildDir() + "/";
    for (const char* f : {"Compile/dorixbuild.exe", "Compile/dorixsetup", "Compile/dorixunxz", "PASSWORD.CPL",
                          "MPR.DLL", "dorixidle"})
      dir_->Write(std::string("prog/") + f, dorix::test::ReadFile(b + f));
    QFile::link(QString::fromStdString(b + "Compile/carried"),
                QString::fromStdString(dir_->Path("prog/Compile/carried")));
    chmod(dir_->Path("prog/Compile/dorixbuild.exe").c_str(), 0755);
    chmod(dir_->Path("prog/Compile/dorixsetup").c_str(), 0755);
    QFile::link(QString::fromStdString(dir_->Path("prog/Compile")),
                QString::fromStdString(dir_->Path("link")));
    dir_->Write("pics/Sea.exe", "a picture of the sea");
    QByteArray text = Script("Source:\"" + QByteArray::fromStdString(dir_->Path("pics/Sea.exe")) +
                                 "\"; DestDir: \"{app}\\sample\"\r\n",
                             "Beach", QByteArray::fromStdString(dir_->Path(outDir.toStdString())));
    text.replace("OutputBaseFilename=\"setup\"", "OutputBaseFilename=\"" + base.toUtf8() + "\"");
    const std::string scriptPath = dir_->Write("c/" + script.toStdString(), text);
    const QByteArray before = dir_->Read(hit.toStdString());
    QProcess p;
    p.start(QString::fromStdString(dir_->Path("prog/Compile/dorixbuild.exe")),
            {QString::fromStdString(scriptPath)});
    QVERIFY(p.waitForFinished(120000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(p.exitCode(), 4);
    QVERIFY2(lines.last().contains("is one of the files the build uses"), qPrintable(lines.join('\n')));
    QVERIFY(dir_->Read(hit.toStdString()) == before);
  }

  // The payload never changes the user's files: a program is copied to be made
  // executable there, a picture is only read, whatever their modes.
  void sourcesAreLeftAsTheyWere() {
    QFile::remove(QString::fromStdString(dir_->Path("exe/DorixSaver.scr")));
    QVERIFY(QFile::copy("/bin/true", QString::fromStdString(dir_->Path("exe/DorixSaver.scr"))));
    chmod(dir_->Path("exe/DorixSaver.scr").c_str(), 0700);
    chmod(dir_->Path("pics/Sun.JPG").c_str(), 0640);
    dir_->Write("c/temp.iss", Script("Source:\"" + QByteArray::fromStdString(dir_->Path("pics/Sun.JPG")) +
                                     "\"; DestDir: \"{app}\\sample\"\r\n"));
    const Run run = Compile({QString::fromStdString(dir_->Path("c/temp.iss"))});
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    struct stat program {
    }, picture{};
    QVERIFY(stat(dir_->Path("exe/DorixSaver.scr").c_str(), &program) == 0);
    QVERIFY(stat(dir_->Path("pics/Sun.JPG").c_str(), &picture) == 0);
    QCOMPARE(program.st_mode & 07777, 0700u);
    QCOMPARE(picture.st_mode & 07777, 0640u);
    QCOMPARE(program.st_nlink, nlink_t(1));
    QCOMPARE(picture.st_nlink, nlink_t(1));
    const QString listing = Listing(dir_->Path("out/setup.exe"));
    QVERIFY2(QRegularExpression("-rwxr-xr-x \\S+ +\\d+ \\S+ \\S+ \\./files/1/DorixSaver\\.scr")
                 .match(listing)
                 .hasMatch(),
             qPrintable(listing));
    QVERIFY2(listing.contains("files/2/Sun.JPG"), qPrintable(listing));
  }

  // An installer unpacks with what every Linux system has: on a machine without zstd
  // and pigz, whether or not the building machine had pigz.
  void unpacksWithoutExtraTools_data() {
    QTest::addColumn<bool>("pigz");
    QTest::newRow("built with pigz") << true;
    QTest::newRow("built without pigz") << false;
  }

  void unpacksWithoutExtraTools() {
    QFETCH(bool, pigz);
    if (pigz) QVERIFY2(!QStandardPaths::findExecutable("pigz").isEmpty(), "pigz is not installed");
    const QString stock = PathWithout(*dir_, {"zstd", "unzstd", "zstdcat", "zstdmt", "pigz", "unpigz"});
    dir_->Write("c/temp.iss", Script("Source:\"" + QByteArray::fromStdString(dir_->Path("pics/Sun.JPG")) +
                                     "\"; DestDir: \"{app}\\sample\"\r\n"));
    const Run run = Compile({QString::fromStdString(dir_->Path("c/temp.iss"))}, pigz ? QString() : stock);
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join('\n')));
    QProcessEnvironment env;
    env.insert("PATH", stock);
    env.insert("HOME", QString::fromStdString(dir_->Path("home")));
    QDir().mkpath(QString::fromStdString(dir_->Path("home")));
    const QString installer = QString::fromStdString(dir_->Path("out/setup.exe"));
    const Run check = Installer({installer, "--check"}, env, QString::fromStdString(dir_->Path()));
    QVERIFY2(check.exitCode == 0, qPrintable(check.lines.join('\n')));
    const Run installed = Installer({installer}, env, QString::fromStdString(dir_->Path()));
    QVERIFY2(installed.exitCode == 0 && installed.lines.contains("Beach is installed."),
             qPrintable(installed.lines.join('\n')));
    // The saver that lands is the builder's own program made to travel, bound to the
    // runtime laid beside it, on which it starts under its own name.
    const std::string sys = dir_->Path("home/.local/lib/dorixsaver/");
    const std::string libraries = dorix::installer::BoundLibraries(sys + "Beach.scr");
    QVERIFY2(libraries.starts_with(sys + "runtime/") &&
                 dorix::installer::RuntimeComplete(dorix::FolderOf(libraries)),
             libraries.c_str());
    const Run version = Installer({QString::fromStdString(sys + "Beach.scr"), "--version"}, env,
                                  QString::fromStdString(dir_->Path()));
    QCOMPARE(version.lines.value(0), QString("Beach " DORIX_VERSION));
  }

  // Whoever receives an installer learns nothing of the building machine's folders or
  // users: not from the packed files, not from --info or --list.
  void carriesNoPathOfTheBuilder() {
    dir_->Write("c/temp.iss", Script("Source:\"" + QByteArray::fromStdString(dir_->Path("pics/Sun.JPG")) +
                                     "\"; DestDir: \"{app}\\sample\"\r\n"));
    QVERIFY(Compile({QString::fromStdString(dir_->Path("c/temp.iss"))}).exitCode == 0);
    const QString installer = QString::fromStdString(dir_->Path("out/setup.exe"));
    const QString mine = QDir::cleanPath(QString::fromStdString(dir_->Path()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& option : {QStringLiteral("--info"), QStringLiteral("--list")}) {
      const Run run = Installer({installer, option}, env, QString::fromStdString(dir_->Path()));
      QVERIFY2(!run.lines.join('\n').contains(mine), qPrintable(run.lines.join('\n')));
      QVERIFY2(!run.lines.join('\n').contains("/tmp/"), qPrintable(run.lines.join('\n')));
      if (option == "--list")
        for (const QString& line : run.lines)
          if (line.startsWith('-'))
            QVERIFY2(line.section(' ', 1, 1, QString::SectionSkipEmpty) == "0/0", qPrintable(line));
    }
    const Run unpacked =
        Installer({installer, "--noexec", "--target", QString::fromStdString(dir_->Path("unpacked"))}, env,
                  QString::fromStdString(dir_->Path()));
    QCOMPARE(unpacked.exitCode, 0);
    const Run inner =
        Installer({"tar", "-xzf", "packed.tar.gz"}, env, QString::fromStdString(dir_->Path("unpacked")));
    QCOMPARE(inner.exitCode, 0);
    QVERIFY(QFile::remove(QString::fromStdString(dir_->Path("unpacked/packed.tar.gz"))));
    QDirIterator it(QString::fromStdString(dir_->Path("unpacked")), QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
      const QString file = it.next();
      ++files;
      QVERIFY2(!dorix::test::ReadFile(file.toStdString()).contains(mine.toUtf8()), qPrintable(file));
    }
    QVERIFY(files >= 6);
  }

  // Unpacked where programs may not run (TMPDIR on a file system mounted noexec), the
  // installer says so and how to run it; with TMPDIR elsewhere it installs.
  void noexecTemporaryFolderNamesTheFix() {
    dir_->Write("c/temp.iss", Script({}));
    QVERIFY(Compile({QString::fromStdString(dir_->Path("c/temp.iss"))}).exitCode == 0);
    QDir().mkpath(QString::fromStdString(dir_->Path("noexec")));
    QDir().mkpath(QString::fromStdString(dir_->Path("home/tmp")));
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("HOME", QString::fromStdString(dir_->Path("home")));
    const QString installer = QString::fromStdString(dir_->Path("out/setup.exe"));
    const Run refused = Installer({"unshare", "--mount", "sh", "-c",
                                   "mount -t tmpfs -o noexec tmpfs \"$1\" || exit 99\nTMPDIR=\"$1\" \"$2\"",
                                   "sh", QString::fromStdString(dir_->Path("noexec")), installer},
                                  env, QString::fromStdString(dir_->Path()));
    QVERIFY2(refused.exitCode != 99, "cannot mount a tmpfs in a mount namespace of our own (needs root)");
    const QString said = refused.lines.join('\n');
    QCOMPARE(refused.exitCode, 126);
    QVERIFY2(said.contains("mounted noexec") && said.contains("TMPDIR=~/.cache sh '" + installer + "'"),
             qPrintable(said));
    env.insert("TMPDIR", QString::fromStdString(dir_->Path("home/tmp")));
    const Run installed = Installer({installer}, env, QString::fromStdString(dir_->Path()));
    QVERIFY2(installed.exitCode == 0 && installed.lines.contains("Beach is installed."),
             qPrintable(installed.lines.join('\n')));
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
