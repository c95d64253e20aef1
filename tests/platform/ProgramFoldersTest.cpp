// Where the program writes: beside itself when its folder is the user's, the user's own
// configuration and cache folders when it is installed or its folder refuses the user.
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <cstring>

#include "platform/ProgramFolders.h"
#include "support/PlainUser.h"
#include "support/TestSupport.h"

namespace platform = dorix::platform;
using dorix::test::Scratch;

namespace {

unsigned Mode(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Run as another user: prints the choice for one folder.
int PrintWorkPlace(const char* folder) {
  const bool beside = platform::WorkPlaceOf(folder) == platform::WorkPlace::BesideProgram;
  std::puts(beside ? "beside" : "user");
  return 0;
}

}  // namespace

class ProgramFoldersTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Scratch> dir_;

 private slots:
  void init() {
    dir_ = std::make_unique<Scratch>();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_->Path("config")));
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(dir_->Path("cache")));
    platform::UseInstalledFolder(dir_->Path("usr/lib/dorixsaver"));
  }
  void cleanup() { platform::UseInstalledFolder(""); }

  void userFoldersFollowXdgThenHome() {
    QCOMPARE(platform::ConfigFolder(), dir_->Path("config/dorixsaver/"));
    QCOMPARE(platform::CacheFolder(), dir_->Path("cache/dorixsaver/"));
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home/someone");
    qputenv("XDG_CONFIG_HOME", "");
    qunsetenv("XDG_CACHE_HOME");
    QCOMPARE(platform::ConfigFolder(), std::string("/home/someone/.config/dorixsaver/"));
    QCOMPARE(platform::CacheFolder(), std::string("/home/someone/.cache/dorixsaver/"));
    qputenv("HOME", home);
  }

  void theBuiltInInstalledFolderIsThePackages() {
    platform::UseInstalledFolder("");
    QCOMPARE(platform::InstalledFolder(), std::string(DORIX_INSTALLED_FOLDER));
  }

  // Which folders an installed program, a build tree and the rest write in.
  void choiceByFolder_data() {
    QTest::addColumn<QString>("folder");  // below the scratch folder
    QTest::addColumn<bool>("beside");
    QTest::newRow("installed") << "usr/lib/dorixsaver/" << false;
    QTest::newRow("installed, no slash") << "usr/lib/dorixsaver" << false;
    QTest::newRow("below the installed folder") << "usr/lib/dorixsaver/Compile/" << false;
    QTest::newRow("a name that only begins alike") << "usr/lib/dorixsaver2/" << true;
    QTest::newRow("a build tree") << "build/" << true;
    QTest::newRow("not made yet") << "nowhere/" << true;
  }
  void choiceByFolder() {
    QFETCH(QString, folder);
    QFETCH(bool, beside);
    for (const char* made : {"usr/lib/dorixsaver/Compile/x", "usr/lib/dorixsaver2/x", "build/x"})
      dir_->Write(made, "");
    const std::string program = dir_->Path(folder.toStdString());
    QCOMPARE(platform::WorkPlaceOf(program) == platform::WorkPlace::BesideProgram, beside);

    const std::string compile = dir_->Path("inst/Compile/");
    QCOMPARE(platform::SettingsFolder(program), beside ? program : dir_->Path("config/dorixsaver/"));
    QCOMPARE(platform::BuildWorkFolder(program, compile),
             beside ? compile : dir_->Path("cache/dorixsaver/Compile/"));
    QCOMPARE(platform::DefaultInstallFolder(program), program + (program.back() == '/' ? "" : "/"));
    // The user's own folders are made for them, and kept to them; beside the program
    // nothing is made.
    QCOMPARE(Mode(dir_->Path("config/dorixsaver")), beside ? 0u : 0700u);
    QCOMPARE(Mode(dir_->Path("cache/dorixsaver/Compile")), beside ? 0u : 0700u);
  }

  // Root may write anywhere; a plain user is refused a folder that is root's.
  void aFolderThatRefusesTheUser() {
    if (::geteuid() != 0) QSKIP("only root has a folder of its own to refuse a plain user");
    dorix::test::PlainUser user;
    QVERIFY2(user.Ready(), qPrintable(user.Error()));
    dir_->Write("mine/x", "");
    dir_->Write("theirs/x", "");
    QVERIFY(user.Give(QString::fromStdString(dir_->Path("mine"))));
    // The scratch folder is open to all, as /usr is.
    chmod(dir_->Path().c_str(), 0755);
    const auto workPlace = [&user](const std::string& folder) {
      QProcess p;
      p.setProcessEnvironment(user.Environment());
      const QStringList command = user.Command(QCoreApplication::applicationFilePath(),
                                               {"--work-place", QString::fromStdString(folder)});
      p.start(command.first(), command.mid(1));
      p.waitForFinished(30000);
      return QString::fromUtf8(p.readAllStandardOutput()).trimmed() +
             QString::fromUtf8(p.readAllStandardError());
    };
    QCOMPARE(workPlace(dir_->Path("mine/")), QString("beside"));
    QCOMPARE(workPlace(dir_->Path("theirs/")), QString("user"));
  }
};

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--work-place") == 0) return PrintWorkPlace(argv[2]);
  QCoreApplication app(argc, argv);
  ProgramFoldersTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ProgramFoldersTest.moc"
