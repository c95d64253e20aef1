/*
 * Checks the registry layer against INI files in a scratch folder: a key is a section named by its
 * backslash path, a value is a line with "@" for the unnamed one, and the user's file under
 * XDG_CONFIG_HOME is read before the system files found through XDG_CONFIG_DIRS. Each test gets
 * fresh scratch folders from init, so no file written by one test is seen by the next. The files
 * are read back byte for byte, so the tests also pin the written format and the file's mode.
 */
#include <sys/stat.h>

#include <QtTest>

#include "platform/Registry.h"
#include "support/TestSupport.h"

namespace registry = dorix::registry;

class RegistryTest : public QObject {
  Q_OBJECT

 private slots:
  // Both XDG variables point into the new scratch folder before any registry call, so neither this
  // user's nor this machine's registry is read or written.
  void init() {
    scratch_ = std::make_unique<dorix::test::Scratch>();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(scratch_->Path("config")));
    qputenv("XDG_CONFIG_DIRS", QByteArray::fromStdString(scratch_->Path("etc/xdg")));
  }

  void keysOpenWhenTheirSectionExists() {
    // The write with a leading backslash and the lookups without one, and in lower case, all name
    // the same key.
    QVERIFY(!registry::KeyExists("\\Software\\Quillon\\MyShow"));
    registry::WriteString("\\Software\\Quillon\\MyShow", "", "/opt/shows/MyShow");
    QVERIFY(registry::KeyExists("Software\\Quillon\\myshow"));
    QCOMPARE(registry::ReadString("Software\\Quillon\\MyShow", ""),
             std::optional<std::string>("/opt/shows/MyShow"));
    QCOMPARE(QString::fromStdString(registry::FilePath()),
             QString::fromStdString(scratch_->Path("config/dorixsaver/registry.ini")));
    // The section name loses its leading backslash and the empty value name is written as "@".
    QCOMPARE(scratch_->Read("config/dorixsaver/registry.ini"),
             QByteArray("[Software\\Quillon\\MyShow]\n@=/opt/shows/MyShow\n"));
    struct stat st {};
    stat(registry::FilePath().c_str(), &st);
    // The user's registry is kept to its owner: read and write for the owner only.
    QCOMPARE(st.st_mode & 0777, 0600u);
  }

  // The system's registry gives the keys the user lacks, from the first of its folders
  // that has them; a key the user has is theirs alone, and a write makes it theirs.
  void systemKeysStandInForTheUsers() {
    // The relative entry is dropped, as the expected list shows; the absolute ones keep their
    // order, each with dorixsaver/registry.ini appended.
    qputenv("XDG_CONFIG_DIRS",
            QByteArray::fromStdString("relative:" + scratch_->Path("etc/a") + ":" + scratch_->Path("etc/b")));
    QCOMPARE(registry::SystemFilePaths(),
             (std::vector<std::string>{scratch_->Path("etc/a/dorixsaver/registry.ini"),
                                       scratch_->Path("etc/b/dorixsaver/registry.ini")}));
    const QByteArray first = "[Software\\Quillon\\MyShow]\n@=/usr/share/myshow\nSpeed=3\n";
    scratch_->Write("etc/a/dorixsaver/registry.ini", first);
    scratch_->Write(
        "etc/b/dorixsaver/registry.ini",
        "[Software\\Quillon\\MyShow]\n@=/elsewhere\n[Control Panel\\desktop]\nScreenSaveUsePassword=1\n");
    const char* key = "Software\\Quillon\\MyShow";
    QVERIFY(registry::KeyExists(key));
    // Both system files hold this key; the value comes from etc/a, the first folder listed.
    QCOMPARE(registry::ReadString(key, ""), std::optional<std::string>("/usr/share/myshow"));
    // A key found only in the later system file is still read from it.
    QCOMPARE(registry::ReadInteger("Control Panel\\desktop", "ScreenSaveUsePassword"), std::optional<int>(1));
    QVERIFY(!registry::KeyExists("Software\\Quillon\\Other"));

    // The user's first write starts from the system's key.
    registry::WriteString(key, "Speed", "5");
    // The write copies the whole system key into the user's file, with only Speed changed.
    QCOMPARE(scratch_->Read("config/dorixsaver/registry.ini"),
             QByteArray("[Software\\Quillon\\MyShow]\n@=/usr/share/myshow\nSpeed=5\n"));
    QCOMPARE(scratch_->Read("etc/a/dorixsaver/registry.ini"), first);
    // From then on the user's key wins, also for a value it does not hold.
    scratch_->Write("config/dorixsaver/registry.ini", "[Control Panel\\desktop]\nScreenSaveActive=1\n");
    // The user's key lacks the value, yet the system's value is not used in its place.
    QCOMPARE(registry::ReadInteger("Control Panel\\desktop", "ScreenSaveUsePassword"), std::nullopt);
    registry::DeleteKey("Control Panel\\desktop");
    // Once the user's key is gone, the system key shows through again.
    QCOMPARE(registry::ReadInteger("Control Panel\\desktop", "ScreenSaveUsePassword"), std::optional<int>(1));

    qunsetenv("XDG_CONFIG_DIRS");
    // With XDG_CONFIG_DIRS unset, the system list falls back to /etc/xdg.
    QCOMPARE(registry::SystemFilePaths(), std::vector<std::string>{"/etc/xdg/dorixsaver/registry.ini"});
  }

  void integersAndMissingValues() {
    scratch_->Write("config/dorixsaver/registry.ini",
                    "[Control Panel\\desktop]\nScreenSaveUsePassword=1\nOther=text\n");
    QCOMPARE(registry::ReadInteger("Control Panel\\desktop", "ScreenSaveUsePassword"), std::optional<int>(1));
    // Text that is not a number reads as no integer at all, not as zero.
    QCOMPARE(registry::ReadInteger("Control Panel\\desktop", "Other"), std::nullopt);
    QCOMPARE(registry::ReadString("Control Panel\\desktop", "Missing"), std::nullopt);
    registry::DeleteKey("Control Panel\\desktop");
    QVERIFY(!registry::KeyExists("Control Panel\\desktop"));
  }

 private:
  // Made anew by each init, dropping the previous test's folder.
  std::unique_ptr<dorix::test::Scratch> scratch_;
};

QTEST_GUILESS_MAIN(RegistryTest)
#include "RegistryTest.moc"
