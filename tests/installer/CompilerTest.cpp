#include <sys/stat.h>

#include <QProcess>
#include <QtTest>

#include "support/TestSupport.h"

using dorix::test::BuildDir;
using dorix::test::Scratch;

// dorixbuild.exe as the builder starts it: one argument, reports on standard output.
class CompilerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Scratch> dir_;

  struct Run {
    int exitCode;
    QStringList lines;
  };

  Run Compile(const QStringList& args, const QString& path = {}) {
    QProcess p;
    if (!path.isNull()) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("PATH", path);
      p.setProcessEnvironment(env);
    }
    p.start(QString::fromStdString(BuildDir() + "/Compile/dorixbuild.exe"), args);
    if (!p.waitForFinished(120000)) p.kill();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    return {p.exitCode(), out.split('\n', Qt::SkipEmptyParts)};
  }

  QByteArray Script(const QByteArray& files) {
    const QByteArray d = QByteArray::fromStdString(dir_->Path());
    return "[Setup]\r\nAppName=Beach\r\nAppVerName=Beach\r\nDefaultDirName={pf}\\Beach\r\n"
           "DefaultGroupName=Beach\r\noutputdir=\"" +
           d +
           "out/\"\r\nOutputBaseFilename=\"setup\"\r\n[Files]\r\n"
           "Source:\"" +
           d + "exe/DorixSaver.scr\"; DestDir: \"{sys}\\\"; DestName: \"Beach.scr\"\r\n" + files +
           "[Registry]\r\nRoot: HKCU; Subkey: \"Software\\Quillon\\Beach\"; ValueType: string; ValueName: "
           "\"\"; "
           "ValueData: {app}; flags: uninsdeletekey\r\n";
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
