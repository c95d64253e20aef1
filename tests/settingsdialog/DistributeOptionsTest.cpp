#include <QtTest>

#include "settingsdialog/DistributeOptions.h"
#include "support/TestSupport.h"

using namespace dorix;
using dorix::test::Scratch;

// The Options page's mapping and the readme, without any window.
class DistributeOptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void checkBoxesAreOfferedByTheirConditions_data() {
    QTest::addColumn<bool>("hasMusic");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("playMusic");
    QTest::addColumn<bool>("forceHide");
    QTest::addColumn<bool>("musicEnabled");
    QTest::addColumn<bool>("musicChecked");
    QTest::addColumn<bool>("captionEnabled");
    QTest::addColumn<bool>("captionChecked");
    QTest::newRow("music and captions") << true << 3 << true << false << true << true << true << true;
    QTest::newRow("music off, captions hidden")
        << true << 5 << false << true << true << false << true << false;
    QTest::newRow("no music keeps its box clear")
        << false << 1 << true << false << false << false << true << true;
    QTest::newRow("no caption position") << true << 0 << true << false << true << true << false << false;
    QTest::newRow("neither") << false << 0 << true << false << false << false << false << false;
  }
  void checkBoxesAreOfferedByTheirConditions() {
    QFETCH(bool, hasMusic);
    QFETCH(int, position);
    QFETCH(bool, playMusic);
    QFETCH(bool, forceHide);
    TSaverSetting s;
    if (hasMusic) s.MusicList = {"/music/a.mp3"};
    s.CaptionPosition = static_cast<TCaptionPosition>(position);
    s.PlayMusic = playMusic;
    s.ForceHide = forceHide;
    const DistributeOptions o = OptionsFromSettings(s);
    QTEST(o.PlayMusicEnabled, "musicEnabled");
    QTEST(o.PlayMusicChecked, "musicChecked");
    QTEST(o.CaptionEnabled, "captionEnabled");
    QTEST(o.CaptionChecked, "captionChecked");
  }

  void storingWhatWasShownChangesNothingWhenBothBoxesAreOffered() {
    TSaverSetting s;
    s.MusicList = {"/music/a.mp3"};
    s.CaptionPosition = cpFixed;
    s.Stretch = true;
    s.RandomImage = false;
    s.BackgroundColor = 0x80000005;
    s.ImageInterval = 999;
    s.EffectSpeed = 1;
    s.PlayMusic = false;
    s.ForceHide = true;
    TSaverSetting stored = s;
    StoreOptions(OptionsFromSettings(s), stored);
    QCOMPARE(stored.Stretch, s.Stretch);
    QCOMPARE(stored.RandomImage, s.RandomImage);
    QCOMPARE(stored.BackgroundColor, s.BackgroundColor);
    QCOMPARE(stored.ImageInterval, s.ImageInterval);
    QCOMPARE(stored.EffectSpeed, s.EffectSpeed);
    QCOMPARE(stored.PlayMusic, s.PlayMusic);
    QCOMPARE(stored.ForceHide, s.ForceHide);
  }

  void boxesNotOfferedStoreTheirClearState() {
    TSaverSetting s;  // no music, captions off, PlayMusic on, ForceHide off
    StoreOptions(OptionsFromSettings(s), s);
    QCOMPARE(s.PlayMusic, false);
    QCOMPARE(s.ForceHide, true);
  }

  void readmeIsFoundIgnoringCase_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lower case") << "readme.txt" << QByteArray("Hello\nworld\n") << "Hello\nworld\n";
    QTest::newRow("as the builder writes it") << "Readme.txt" << QByteArray("a\r\nb\r\n") << "a\nb\n";
    QTest::newRow("upper case, old Mac line ends") << "README.TXT" << QByteArray("a\rb") << "a\nb";
    QTest::newRow("byte-order mark dropped") << "readme.txt" << QByteArray("\xEF\xBB\xBFÜber") << "Über";
    QTest::newRow("another name") << "readme.md" << QByteArray("x") << "";
  }
  void readmeIsFoundIgnoringCase() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    Scratch dir;
    dir.Write("app/" + name.toStdString(), content);
    SaverLocation location;
    location.InstallDir = dir.Path("app/");
    QTEST(QString::fromStdString(ReadmeText(location)), "expected");
  }

  void readmeThatIsAFolderReadsAsEmpty() {
    Scratch dir;
    QVERIFY(QDir().mkpath(QString::fromStdString(dir.Path("app/readme.txt"))));
    SaverLocation location;
    location.InstallDir = dir.Path("app/");
    QCOMPARE(ReadmeText(location), std::string());
    location.InstallDir = dir.Path("missing/");
    QCOMPARE(ReadmeText(location), std::string());
  }
};

QTEST_GUILESS_MAIN(DistributeOptionsTest)
#include "DistributeOptionsTest.moc"
