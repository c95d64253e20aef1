#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

#include "support/TestSupport.h"
#include "widgets/Look.h"

using namespace dorix::widgets;
using dorix::test::Scratch;

class LookTest : public QObject {
  Q_OBJECT

  static QByteArray Sheet() {
    return dorix::test::ReadFile(dorix::test::SourceDir() + "/data/DorixSaver.003");
  }

 private slots:
  void builtInLookIsTheShippedSkin() {
    const QByteArray sheet = Sheet();
    QVERIFY(!sheet.isEmpty());
    QCOMPARE(BuiltInStyleSheet(), QString::fromUtf8(sheet));
    // The build lays the same file beside the program.
    QCOMPARE(dorix::test::ReadFile(dorix::test::BuildDir() + "/DorixSaver.003"), sheet);
  }

  void skinBesideTheProgramIsUsed_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("as shipped") << "DorixSaver.003";
    QTest::newRow("name in another case") << "dorixsaver.003";
  }
  void skinBesideTheProgramIsUsed() {
    QFETCH(QString, name);
    Scratch dir;
    const QByteArray skin = "QPushButton { color: #123456; }\n";
    dir.Write(name.toStdString(), skin);
    QCOMPARE(UseLook(dir.Path()), LookSource::Skin);
    QCOMPARE(qApp->styleSheet(), QString::fromUtf8(skin));
    QPushButton button;
    button.ensurePolished();
    QCOMPARE(button.palette().color(QPalette::ButtonText), QColor(0x12, 0x34, 0x56));
    // Under the sheet lies the flat base style.
    qApp->setStyleSheet({});
    QCOMPARE(QApplication::style()->name(), QString("fusion"));
  }

  void missingOrDamagedSkinFallsBackToTheBuiltInLook_data() {
    QTest::addColumn<QByteArray>("content");  // empty: no file
    QTest::addColumn<bool>("asFolder");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("a folder of that name") << QByteArray() << true;
    QTest::newRow("empty file") << QByteArray("") << false;
    QTest::newRow("not a style sheet") << QByteArray("\x89PNG\r\n\x1A\n\0\0", 10) << false;
    QTest::newRow("cut off") << QByteArray("QPushButton { color: red;") << false;
    QTest::newRow("far too large") << QByteArray(2 << 20, ' ') + "A { }" << false;
  }
  void missingOrDamagedSkinFallsBackToTheBuiltInLook() {
    QFETCH(QByteArray, content);
    QFETCH(bool, asFolder);
    Scratch dir;
    if (asFolder)
      QVERIFY(QDir().mkpath(QString::fromStdString(dir.Path("DorixSaver.003"))));
    else if (!content.isNull())
      dir.Write("DorixSaver.003", content);
    qApp->setStyleSheet("QLabel { color: red; }");
    QCOMPARE(UseLook(dir.Path()), LookSource::BuiltIn);
    QCOMPARE(qApp->styleSheet(), QString::fromUtf8(Sheet()));
  }

  void titleFontGrowsFromTheDesktopFont() {
    QFont base("DejaVu Sans");
    base.setPointSizeF(10);
    const QFont title = TitleFont(base, 1.5);
    QCOMPARE(title.pointSizeF(), 15.0);
    QVERIFY(title.bold());
    QFont pixels = base;
    pixels.setPixelSize(20);
    QCOMPARE(TitleFont(pixels, 1.5).pixelSize(), 30);
  }
};

QTEST_MAIN(LookTest)
#include "LookTest.moc"
