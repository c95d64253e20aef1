/*
 * Tests how the Options page maps settings to controls. OptionsFromSettings turns a SaverSetting
 * into a DistributeOptions keyed by control name, the tests edit it through SetChecked and
 * SetNumber, and StoreOptions writes it back into a record. The music and caption boxes are
 * offered only when the saver has music or a caption position; a box that is not offered stores
 * its clear state. A table check ties each control row to a real settings field of a matching
 * kind. ReadmeText is tried on readme files with different cases, line endings and a byte-order
 * mark, and on other names, folders and missing paths.
 */
#include <QtTest>
#include <map>
#include <stdexcept>
#include <string_view>

#include "runtime/SettingsFields.h"
#include "settingsdialog/DistributeOptions.h"
#include "support/TestSupport.h"

using namespace dorix;
using dorix::test::Scratch;

// The Options page's mapping and the readme, without any window.
class DistributeOptionsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives the saver's state and what the two boxes must show. The caption box is offered
  // only for a non-zero position, and it shows the inverse of ForceHide.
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
    // The caption box is offered because position 5 is set, but it is unchecked because ForceHide
    // is on. The music box is unchecked because PlayMusic is off.
    QTest::newRow("music off, captions hidden")
        << true << 5 << false << true << true << false << true << false;
    // Without music the box is neither offered nor checked, even though PlayMusic is true.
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
    SaverSetting s;
    if (hasMusic) s.MusicList = {"/music/a.mp3"};
    // The rows hold plain ints, so each one is cast to the anchor type here.
    s.CaptionPosition = static_cast<CaptionAnchor>(position);
    s.PlayMusic = playMusic;
    s.ForceHide = forceHide;
    const DistributeOptions o = OptionsFromSettings(s);
    QTEST(o.Offered("PlayMusicCheck"), "musicEnabled");
    QTEST(o.Checked("PlayMusicCheck"), "musicChecked");
    QTEST(o.Offered("CaptionCheck"), "captionEnabled");
    QTEST(o.Checked("CaptionCheck"), "captionChecked");
  }

  // Reading a record into options and storing them back must leave every field as it was. Both
  // boxes are offered here, so neither falls back to its clear state.
  void storingWhatWasShownChangesNothingWhenBothBoxesAreOffered() {
    SaverSetting s;
    s.MusicList = {"/music/a.mp3"};
    s.CaptionPosition = cpFixed;
    s.Stretch = true;
    s.RandomImage = false;
    s.BackgroundColor = 0x80000005;
    s.ImageInterval = 999;
    s.EffectSpeed = 1;
    s.PlayMusic = false;
    s.ForceHide = true;
    SaverSetting stored = s;
    StoreOptions(OptionsFromSettings(s), stored);
    QCOMPARE(stored.Stretch, s.Stretch);
    QCOMPARE(stored.RandomImage, s.RandomImage);
    QCOMPARE(stored.BackgroundColor, s.BackgroundColor);
    QCOMPARE(stored.ImageInterval, s.ImageInterval);
    QCOMPARE(stored.EffectSpeed, s.EffectSpeed);
    QCOMPARE(stored.PlayMusic, s.PlayMusic);
    QCOMPARE(stored.ForceHide, s.ForceHide);
  }

  void controlsShowTheirFields() {
    SaverSetting s;
    s.Stretch = true;
    s.RandomImage = false;
    s.BackgroundColor = 0x80000005;
    s.ImageInterval = 42;
    s.EffectSpeed = 2;
    const DistributeOptions o = OptionsFromSettings(s);
    QVERIFY(o.Checked("StretchRadio"));
    QVERIFY(!o.Checked("OriginalRadio"));
    QVERIFY(o.Checked("NormalizeRadio"));
    QVERIFY(!o.Checked("RandomizeRadio"));
    QCOMPARE(o.Number("BackcolorCb"), qint64(0x80000005));
    QCOMPARE(o.Number("IntervalEdit"), qint64(42));
    QCOMPARE(o.Number("SpeedEdit"), qint64(2));
  }

  // What the user changed reaches the record, each control its own field.
  void changedControlsReachTheirFields() {
    SaverSetting s;
    s.MusicList = {"/music/a.mp3"};
    s.CaptionPosition = cpBelowImage;
    DistributeOptions o = OptionsFromSettings(s);
    o.SetChecked("StretchRadio", true);
    o.SetChecked("OriginalRadio", false);
    o.SetChecked("NormalizeRadio", true);
    o.SetChecked("RandomizeRadio", false);
    o.SetNumber("BackcolorCb", 0x00FF8000);
    o.SetNumber("IntervalEdit", 600);
    o.SetNumber("SpeedEdit", 5);
    // Unchecking the caption box stores ForceHide as true, the inverse; checking it again below
    // turns ForceHide back to false.
    o.SetChecked("PlayMusicCheck", false);
    o.SetChecked("CaptionCheck", false);
    SaverSetting stored = s;
    StoreOptions(o, stored);
    QCOMPARE(stored.Stretch, true);
    QCOMPARE(stored.RandomImage, false);
    QCOMPARE(stored.BackgroundColor, 0x00FF8000u);
    QCOMPARE(stored.ImageInterval, 600);
    QCOMPARE(stored.EffectSpeed, 5);
    QCOMPARE(stored.PlayMusic, false);
    QCOMPARE(stored.ForceHide, true);
    o.SetChecked("CaptionCheck", true);
    StoreOptions(o, stored);
    QCOMPARE(stored.ForceHide, false);
  }

  // Every row names a field of a kind it can hold, the radios come in pairs over one
  // field, and an unknown control is refused, not skipped.
  void theTableNamesRealFields() {
    // Counts radio rows per settings key; each key must end with exactly two rows, one for each
    // choice.
    std::map<std::string_view, int> radios;
    for (const DistributeControl& row : DistributeControls()) {
      const SettingsField* field = FindSettingsField(row.Key);
      QVERIFY2(field, row.Key.data());
      // Only Bool fields may back a radio or check row, and every Bool field's row must be one of
      // those two kinds.
      const bool boolean = field->Kind() == SettingKind::Bool;
      QVERIFY2(boolean == (row.Kind == DistributeKind::Radio || row.Kind == DistributeKind::Check),
               row.Control.data());
      if (row.Kind == DistributeKind::Radio) ++radios[row.Key];
      if (row.Kind == DistributeKind::Spin) QVERIFY(row.Min < row.Max);
      // Looking a row up by its control name must return that very table entry. If two rows shared
      // a control name, the later row would fail this check.
      QCOMPARE(&DistributeControlNamed(row.Control), &row);
    }
    for (const auto& [key, count] : radios) QCOMPARE(count, 2);
    // An unknown name throws std::invalid_argument, both from the table lookup and from a
    // DistributeOptions query.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DistributeControlNamed("StretchRadoi"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DistributeOptions().Checked("CaptionChek"));
  }

  void boxesNotOfferedStoreTheirClearState() {
    SaverSetting s;  // no music, captions off, PlayMusic on, ForceHide off
    // Neither box is offered, so StoreOptions overwrites the default PlayMusic and ForceHide with
    // the clear state.
    StoreOptions(OptionsFromSettings(s), s);
    QCOMPARE(s.PlayMusic, false);
    QCOMPARE(s.ForceHide, true);
  }

  // Each row gives a file name, its bytes, and the text ReadmeText must return. CRLF and a lone CR
  // both become LF, a UTF-8 byte-order mark is dropped, and any name other than readme.txt, in
  // whatever case, yields empty text.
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
    // A folder named readme.txt must read as empty text rather than fail.
    QVERIFY(QDir().mkpath(QString::fromStdString(dir.Path("app/readme.txt"))));
    SaverLocation location;
    location.InstallDir = dir.Path("app/");
    QCOMPARE(ReadmeText(location), std::string());
    // A missing install folder also yields empty text.
    location.InstallDir = dir.Path("missing/");
    QCOMPARE(ReadmeText(location), std::string());
  }
};

// No window is created, so the test runs under a core application without a GUI.
QTEST_GUILESS_MAIN(DistributeOptionsTest)
#include "DistributeOptionsTest.moc"
