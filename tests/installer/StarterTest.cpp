/*
 * Checks the installer's starter script by laying out a payload as makeself would unpack it,
 * writing the generated starter beside it and running it with sh. Each test gets a fresh scratch
 * folder from init(). Payload() builds the traveller, unxz, both archives and the script there.
 * FakeUname() can then put a uname in bin/ that Start() finds first on PATH, so the machine and
 * kernel the script sees are set per data row. Start() returns the exit code and the merged output
 * lines, which the tests compare with what the traveller prints or with the refusal sentence.
 */
#include <sys/stat.h>

#include <QProcess>
#include <QtTest>

#include "Travellers.h"
#include "installer/ElfRooms.h"
#include "installer/Payload.h"
#include "installer/Starter.h"
#include "platform/CarriedRuntime.h"

using namespace dorix::installer;
using dorix::test::BuildDir;
using dorix::test::MakeRuntimeAt;
using dorix::test::MakeTravellerAt;
using dorix::test::RunsHere;
using dorix::test::Scratch;

// The script an installer runs first, in the folder makeself unpacked: it refuses a
// machine the runtime cannot serve before it unpacks anything, unpacks the runtime with
// the unxz it brought, and starts the setup program through the carried loader.
class StarterTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Scratch> dir_;

  // Exit code plus the merged standard output and error, split into lines with empty ones dropped.
  struct Run {
    int code;
    QStringList lines;
  };

  // The starter in folder, with PATH led by bin/ (a uname of the test's there, when
  // written), its output read through a pipe as the builder reads it.
  Run Start(const std::string& folder, const QStringList& args = {}) {
    QProcess p;
    QProcessEnvironment env;
    env.insert("PATH", QString::fromStdString(dir_->Path("bin")) + ":/usr/bin:/bin");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(folder));
    // Merged channels put the script's own messages into the same lines the tests compare. The
    // null input makes anything reading standard input see end of file instead of waiting.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    // The starter is named relative to the working directory, so sh runs the copy inside folder;
    // args follow it unchanged.
    p.start("sh", QStringList{QString(payload::kStarter)} + args);
    // A starter that hangs past 60 s is killed, so the test fails instead of blocking.
    if (!p.waitForFinished(60000)) p.kill();
    // SkipEmptyParts drops the empty piece after the final newline, so lines.value(0) is the first
    // printed line.
    return {p.exitCode(), QString::fromUtf8(p.readAll()).split('\n', Qt::SkipEmptyParts)};
  }

  // A payload as makeself unpacks it: the gzip archive holds the setup program (a
  // traveller) and unxz, the xz archive the runtime it runs on.
  std::string Payload() {
    const std::string version = "v1";
    // The traveller's placeholders lead to runtime/v1/lib beside it, which is where the runtime
    // archive unpacks. An empty return tells callers the payload could not be built, and they
    // check for it.
    if (MakeTravellerAt(*dir_, "pack/dorixsetup", "runtime/" + version + "/lib").empty()) return {};
    // The starter unpacks the xz archive with this unxz, so it must be executable.
    dir_->Write("pack/unxz", dorix::test::ReadFile(BuildDir() + "/Compile/dorixunxz"));
    chmod(dir_->Path("pack/unxz").c_str(), 0755);
    // RunsHere::Yes copies this machine's loader and libraries, so the setup program really
    // starts.
    MakeRuntimeAt(*dir_, "rt/runtime/" + version, RunsHere::Yes);
    // The trailing slash lets callers append names directly, as in p + "dorixsetup".
    const std::string p = dir_->Path("p/");
    QDir().mkpath(QString::fromStdString(p));
    // True only when the command ends within 60 s with status 0.
    auto sh = [](const QString& command) {
      QProcess s;
      s.start("sh", {"-c", command});
      return s.waitForFinished(60000) && s.exitCode() == 0;
    };
    // The gzip archive holds dorixsetup and unxz at its top level. The xz one has runtime/ at its
    // top, so unpacking in p yields p/runtime/v1.
    if (!sh(QString("tar -C '%1' -czf '%2/%3' dorixsetup unxz")
                .arg(QString::fromStdString(dir_->Path("pack")), QString::fromStdString(p),
                     payload::kPacked)) ||
        !sh(QString("tar -C '%1' -cf - runtime | xz -1 > '%2/%3'")
                .arg(QString::fromStdString(dir_->Path("rt")), QString::fromStdString(p),
                     payload::kRuntimeArchive)))
      return {};
    // The script is given the version and the interpreter recorded in the built traveller's ELF.
    const auto rooms = FindElfRooms(dir_->Path("pack/dorixsetup"));
    dir_->Write("p/" + std::string(payload::kStarter),
                QByteArray::fromStdString(StarterScript({version, *std::get<ElfRooms>(rooms).interpreter})));
    return p;
  }

  // Answers -m and -r with the given values and hands every other option to /bin/uname; it only
  // takes effect because Start puts bin/ first on PATH.
  void FakeUname(const QByteArray& machine, const QByteArray& kernel) {
    dir_->Write("bin/uname", "#!/bin/sh\ncase \"$1\" in -m) echo " + machine + ";; -r) echo " + kernel +
                                 ";; *) exec /bin/uname \"$@\";; esac\n");
    chmod(dir_->Path("bin/uname").c_str(), 0755);
  }

 private slots:
  // Runs before every test and every data row, so one row's fake uname or payload never reaches
  // the next.
  void init() { dir_ = std::make_unique<Scratch>(); }

  void startsTheSetupProgramThroughTheCarriedLoader() {
    const std::string p = Payload();
    QVERIFY(!p.empty());
    // "two words" checks that an argument with a space arrives as one argument.
    const Run run = Start(p, {"--ask", "two words"});
    QVERIFY2(run.code == 0, qPrintable(run.lines.join('\n')));
    QCOMPARE(run.lines.value(0), QString::fromStdString(p + "dorixsetup"));
    // Found through its search path's placeholder, which leads beside it.
    QCOMPARE(QDir::cleanPath(run.lines.value(1)), QString::fromStdString(p + "runtime/v1/lib/libc.so.6"));
    QCOMPARE(run.lines.value(2), QString::fromStdString(p + "runtime/v1"));
    QCOMPARE(run.lines.mid(3), (QStringList{"--ask", "two words"}));
    // After a successful start, neither archive is left in the folder.
    for (const char* archive : {payload::kPacked, payload::kRuntimeArchive})
      QVERIFY2(!QFile::exists(QString::fromStdString(p + archive)), archive);
  }

  // In one sentence, before anything is unpacked.
  void machinesTheRuntimeCannotServe_data() {
    QTest::addColumn<QByteArray>("machine");
    QTest::addColumn<QByteArray>("kernel");
    // code is the expected exit status; said is the one line expected when the starter refuses.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    QTest::newRow("another processor")
        << QByteArray("aarch64") << QByteArray("6.1.0-18-arm64") << int(kCannotServe)
        << "This screen saver runs on 64-bit PC processors (x86-64), but this "
           "computer has aarch64: nothing was installed.";
    QTest::newRow("a 32-bit PC")
        << QByteArray("i686") << QByteArray("5.10.0") << int(kCannotServe)
        << "This screen saver runs on 64-bit PC processors (x86-64), but this computer "
           "has i686: nothing was installed.";
    // 2.6.32 and 3.1.10 both fall below 3.2. 3.2.0 is the lowest accepted, and 4.0 passes on its
    // major number even without a patch part.
    QTest::newRow("an old kernel") << QByteArray("x86_64") << QByteArray("2.6.32-754.el6.x86_64")
                                   << int(kCannotServe)
                                   << "This screen saver needs Linux 3.2 or newer, but this computer runs "
                                      "2.6.32-754.el6.x86_64: nothing was installed.";
    QTest::newRow("just too old")
        << QByteArray("x86_64") << QByteArray("3.1.10") << int(kCannotServe)
        << "This screen saver needs Linux 3.2 or newer, but this computer runs 3.1.10: "
           "nothing was installed.";
    QTest::newRow("the oldest it serves") << QByteArray("x86_64") << QByteArray("3.2.0") << 0 << "";
    QTest::newRow("a newer major") << QByteArray("x86_64") << QByteArray("4.0") << 0 << "";
  }
  void machinesTheRuntimeCannotServe() {
    QFETCH(QByteArray, machine);
    QFETCH(QByteArray, kernel);
    QFETCH(int, code);
    QFETCH(QString, said);
    const std::string p = Payload();
    QVERIFY(!p.empty());
    FakeUname(machine, kernel);
    const Run run = Start(p);
    QCOMPARE(run.code, code);
    // Only refusals check their output and that nothing was unpacked: the gzip archive is still
    // there and the setup program is not.
    if (code != 0) {
      QCOMPARE(run.lines, QStringList{said});
      QVERIFY(QFile::exists(QString::fromStdString(p + payload::kPacked)));
      QVERIFY(!QFile::exists(QString::fromStdString(p + payload::kSetupProgram)));
    }
  }

  void aTemporaryFolderTooLongForTheRoom() {
    std::string folder = "d";
    while (folder.size() < kRoomSize) folder += "/" + std::string(100, 'x');
    QVERIFY(!Payload().empty());
    const std::string moved = dir_->Path(folder);
    QDir().mkpath(QString::fromStdString(moved));
    // The payload is built in the short folder and then moved, so only the folder the starter runs
    // in is too long.
    QVERIFY(QDir().rename(QString::fromStdString(dir_->Path("p")), QString::fromStdString(moved + "/p")));
    const Run run = Start(moved + "/p");
    QCOMPARE(run.code, kCannotStart);
    QVERIFY2(run.lines.join('\n').contains("too long a path"), qPrintable(run.lines.join('\n')));
  }
};

QTEST_GUILESS_MAIN(StarterTest)
#include "StarterTest.moc"
