#include <sys/stat.h>

#include <QtTest>

#include "platform/Registry.h"
#include "support/TestSupport.h"

namespace registry = dorix::registry;

class RegistryTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    scratch_ = std::make_unique<dorix::test::Scratch>();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(scratch_->Path("config")));
  }

  void keysOpenWhenTheirSectionExists() {
    QVERIFY(!registry::KeyExists("\\Software\\Quillon\\MyShow"));
    registry::WriteString("\\Software\\Quillon\\MyShow", "", "/opt/shows/MyShow");
    QVERIFY(registry::KeyExists("Software\\Quillon\\myshow"));
    QCOMPARE(registry::ReadString("Software\\Quillon\\MyShow", ""),
             std::optional<std::string>("/opt/shows/MyShow"));
    QCOMPARE(QString::fromStdString(registry::FilePath()),
             QString::fromStdString(scratch_->Path("config/dorixsaver/registry.ini")));
    QCOMPARE(scratch_->Read("config/dorixsaver/registry.ini"),
             QByteArray("[Software\\Quillon\\MyShow]\n@=/opt/shows/MyShow\n"));
    struct stat st {};
    stat(registry::FilePath().c_str(), &st);
    QCOMPARE(st.st_mode & 0777, 0600u);
  }

  void integersAndMissingValues() {
    scratch_->Write("config/dorixsaver/registry.ini",
                    "[Control Panel\\desktop]\nScreenSaveUsePassword=1\nOther=text\n");
    QCOMPARE(registry::ReadInteger("Control Panel\\desktop", "ScreenSaveUsePassword"), std::optional<int>(1));
    QCOMPARE(registry::ReadInteger("Control Panel\\desktop", "Other"), std::nullopt);
    QCOMPARE(registry::ReadString("Control Panel\\desktop", "Missing"), std::nullopt);
    registry::DeleteKey("Control Panel\\desktop");
    QVERIFY(!registry::KeyExists("Control Panel\\desktop"));
  }

 private:
  std::unique_ptr<dorix::test::Scratch> scratch_;
};

QTEST_GUILESS_MAIN(RegistryTest)
#include "RegistryTest.moc"
