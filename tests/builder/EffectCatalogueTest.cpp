/*
 * Checks the effect catalogue in two parts: the fixed tree of twelve categories holding 127
 * effects, and the data file that turns a category and effect name into a style number. Range and
 * Join build the sets of style numbers each category may draw on. NewPictureAt renders a real
 * transition and measures where the new picture shows, so captions are checked against what the
 * renderer draws, not only against the file. Lookups fall back to 59 when the file, the entry or
 * its number is missing, and names match without regard to case. No window is made, so the test
 * runs without a GUI.
 */
#include <QtTest>
#include <map>
#include <set>

#include "builder/project/EffectCatalogue.h"
#include "builder/project/EffectTree.h"
#include "effects/FrameRenderer.h"
#include "support/TestSupport.h"

using namespace dorix;
using namespace dorix::builder;
using dorix::test::Scratch;

namespace {

// Tests read the real data file in the source tree, so any edit to it is checked here.
std::string ShippedCatalogue() {
  return test::SourceDir() + "/data/DorixSaver.001";
}

// Both ends are included: Range(1, 57) holds 57 numbers, and from > to gives an empty set.
std::set<int> Range(int from, int to) {
  std::set<int> s;
  for (int i = from; i <= to; ++i) s.insert(i);
  return s;
}

// Union of the parts; a number in two parts appears once.
std::set<int> Join(std::initializer_list<std::set<int>> parts) {
  std::set<int> s;
  for (const auto& p : parts) s.insert(p.begin(), p.end());
  return s;
}

// Where the new picture stands a quarter of the way into a transition from black to
// white: the centre of its white pixels, as fractions of the width and height.
QPointF NewPictureAt(int style) {
  // Old picture all black and new all white, so any bright pixel on screen belongs to the new
  // picture.
  const int w = 200, h = 100;
  Bitmap oldImage(w, h), newImage(w, h), screen(w, h);
  oldImage.Fill(0);
  newImage.Fill(0xFFFFFF);
  FrameRenderer renderer;
  // A fixed seed, so each run starts the renderer's random source the same way.
  Random random(7);
  renderer.Render(style, 25, 4, oldImage, newImage, screen, random);
  double sx = 0, sy = 0, n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((screen.PixelAt(x, y) & 0xFF) > 128) sx += x, sy += y, ++n;
  // The mean of the white pixels' coordinates, scaled to 0..1: white filling the left half gives x
  // of about 49.5 / 200 ≈ 0.25. (-1, -1) marks that no white pixel was found, which the direction
  // test rejects.
  return n ? QPointF(sx / n / w, sy / n / h) : QPointF(-1, -1);
}

}  // namespace

// Every slot is self-contained; a catalogue is opened from a file wherever one is needed.
class EffectCatalogueTest : public QObject {
  Q_OBJECT

 private slots:
  // Checks the tree itself, with no file: sizes, the first and last categories, and index 9
  // holding 23 effects.
  void treeHasTwelveCategoriesAndEffectsInOrder() {
    const auto categories = EffectCategories();
    QCOMPARE(categories.size(), size_t(12));
    QCOMPARE(EffectCount(), 127);
    QCOMPARE(categories.front().Caption, std::string_view("Arc Wiping"));
    QCOMPARE(categories.front().Effects.back(), std::string_view("Round In"));
    QCOMPARE(categories[9].Caption, std::string_view("Expand Show"));
    QCOMPARE(categories[9].Effects.size(), size_t(23));
    QCOMPARE(categories.back().Caption, std::string_view("Miscellaneous"));
    QCOMPARE(
        std::vector<std::string_view>(categories.back().Effects.begin(), categories.back().Effects.end()),
        (std::vector<std::string_view>{"Triangle", "Flash", "Dissolve"}));
  }

  // Every leaf has its own number, 1..127 each exactly once, and each category draws on
  // the style family whose geometry its captions describe.
  void shippedCatalogueGivesEveryStyleOnceFromItsFamily() {
    // Styles 1..57 form one family that three categories draw on.
    const EffectCatalogue catalogue(ShippedCatalogue());
    const std::set<int> rectangle = Range(1, 57);
    const std::map<std::string_view, std::set<int>> family = {
        {"Arc Wiping", Join({{58, 59, 69, 70}, Range(80, 85)})},
        {"Regular Wiping", rectangle},
        {"Cross Wiping", Range(110, 116)},
        {"Slide Wiping", rectangle},
        {"Random Wave", Join({Range(65, 68), Range(76, 79), Range(100, 109)})},
        {"Box Line", Range(86, 99)},
        {"Splash Show", Range(119, 122)},
        {"Swarm Show", Range(123, 126)},
        {"Blind Show", Join({Range(60, 64), Range(71, 75)})},
        {"Expand Show", rectangle},
        {"Corner Slide", Range(35, 50)},
        {"Miscellaneous", {117, 118, 127}},
    };
    // Counts how many leaves map to each number; 127 distinct keys from 1 to 127, each counted
    // once, means the 127 leaves use every number exactly once.
    std::map<int, int> seen;
    for (const EffectCategory& category : EffectCategories()) {
      for (std::string_view effect : category.Effects) {
        const int number = catalogue.Number(category.Caption, effect);
        // family.at throws if a category's caption is missing from the map, so a renamed category
        // stops the test instead of passing.
        QVERIFY2(
            family.at(category.Caption).count(number),
            qPrintable(QString("%1/%2 = %3").arg(category.Caption.data()).arg(effect.data()).arg(number)));
        ++seen[number];
      }
    }
    QCOMPARE(seen.size(), size_t(127));
    QCOMPARE(seen.begin()->first, 1);
    QCOMPARE(seen.rbegin()->first, 127);
    for (const auto& [number, count] : seen) QCOMPARE(count, 1);
  }

  // Names that say exactly what their style draws.
  void namedStylesMatchWhatTheyDraw_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("effect");
    QTest::addColumn<int>("style");
    QTest::newRow("cross-fade") << "Miscellaneous"
                                << "Flash" << 118;
    QTest::newRow("dissolve") << "Miscellaneous"
                              << "Dissolve" << 127;
    QTest::newRow("triangle grid") << "Miscellaneous"
                                   << "Triangle" << 117;
    QTest::newRow("wipe from the left") << "Regular Wiping"
                                        << "Left" << 5;
    QTest::newRow("arc from the left") << "Arc Wiping"
                                       << "Left" << 58;
    QTest::newRow("arc grows from the centre") << "Arc Wiping"
                                               << "Round Out" << 84;
    QTest::newRow("swarm from the left") << "Swarm Show"
                                         << "Left" << 124;
    QTest::newRow("slide from the top-left") << "Corner Slide"
                                             << "TopLeft" << 41;
    QTest::newRow("four wedges") << "Cross Wiping"
                                 << "WindMill" << 116;
  }
  // Exact lookups of style numbers whose drawing the row names spell out.
  void namedStylesMatchWhatTheyDraw() {
    QFETCH(QString, category);
    QFETCH(QString, effect);
    QFETCH(int, style);
    const EffectCatalogue catalogue(ShippedCatalogue());
    QCOMPARE(catalogue.Number(category.toStdString(), effect.toStdString()), style);
  }

  // Each caption names the side or corner the new picture comes in from.
  void captionsSayWhereThePictureComesFrom_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QString>("side");
    const QStringList sides = {"Left", "Right", "Up", "Down"};
    for (const char* category : {"Arc Wiping", "Regular Wiping", "Random Wave", "Splash Show", "Swarm Show"})
      for (const QString& side : sides)
        QTest::addRow("%s/%s", category, qPrintable(side)) << category << side << side;
    for (const char* effect : {"Left Line", "Right Line", "Up Line", "Down Line"})
      QTest::addRow("Blind Show/%s", effect) << "Blind Show" << effect << QString(effect).section(' ', 0, 0);
    for (const char* corner : {"TopLeft", "TopRight", "BottomLeft", "BottomRight"}) {
      QTest::addRow("Corner Slide/%s", corner) << "Corner Slide" << corner << corner;
      QTest::addRow("Corner Slide/Extend %s", corner)
          << "Corner Slide" << QString("Extend ") + corner << corner;
      QTest::addRow("Corner Slide/Shrink %s", corner)
          << "Corner Slide" << QString("Shrink ") + corner << corner;
      QTest::addRow("Arc Wiping/%s", corner) << "Arc Wiping" << corner << corner;
    }
    for (const char* category : {"Cross Wiping", "Box Line", "Random Wave"}) {
      // These categories name corners as UpLeft and DownRight, checked as the TopLeft and
      // BottomRight corners.
      QTest::addRow("%s/UpLeft", category) << category << "UpLeft"
                                           << "TopLeft";
      QTest::addRow("%s/DownRight", category) << category << "DownRight"
                                              << "BottomRight";
    }
    QTest::newRow("Regular Wiping/Scroll Right") << "Regular Wiping"
                                                 << "Scroll Right"
                                                 << "Right";
    QTest::newRow("Regular Wiping/Scroll Up") << "Regular Wiping"
                                              << "Scroll Up"
                                              << "Up";
    QTest::newRow("Expand Show/Stretch Down") << "Expand Show"
                                              << "Stretch Down"
                                              << "Down";
    QTest::newRow("Arc Wiping/Round Out") << "Arc Wiping"
                                          << "Round Out"
                                          << "Centre";
    QTest::newRow("Expand Show/Stretch Four Sides Out") << "Expand Show"
                                                        << "Stretch Four Sides Out"
                                                        << "Centre";
  }
  void captionsSayWhereThePictureComesFrom() {
    QFETCH(QString, category);
    QFETCH(QString, effect);
    QFETCH(QString, side);
    const EffectCatalogue catalogue(ShippedCatalogue());
    const QPointF at = NewPictureAt(catalogue.Number(category.toStdString(), effect.toStdString()));
    // Flags come from substrings, so "TopLeft" sets left and top together, while "Centre" sets
    // none and is checked on its own below.
    const bool left = side.contains("Left"), right = side.contains("Right");
    const bool top = side.contains("Up") || side.contains("Top");
    const bool bottom = side.contains("Down") || side.contains("Bottom");
    QVERIFY2(at.x() >= 0, "nothing of the new picture shows");
    // Only the named direction counts: a swing around a corner leans to one side.
    if (left) QVERIFY2(at.x() < 0.45, qPrintable(QString::number(at.x())));
    if (right) QVERIFY2(at.x() > 0.55, qPrintable(QString::number(at.x())));
    if (top) QVERIFY2(at.y() < 0.45, qPrintable(QString::number(at.y())));
    if (bottom) QVERIFY2(at.y() > 0.55, qPrintable(QString::number(at.y())));
    if (side == "Centre") {
      QVERIFY2(at.x() > 0.45 && at.x() < 0.55, qPrintable(QString::number(at.x())));
      QVERIFY2(at.y() > 0.45 && at.y() < 0.55, qPrintable(QString::number(at.y())));
    }
  }

  // 59 is the fallback for a missing file, a missing section or key, and a value that is not a
  // number.
  void missingFileOrEntryGives59() {
    Scratch dir;
    const EffectCatalogue none(dir.Path("DorixSaver.001"));
    QCOMPARE(none.Number("Miscellaneous", "Flash"), 59);

    dir.Write("partial.001", "[Miscellaneous]\nFlash=118\nDissolve=many\n");
    const EffectCatalogue partial(dir.Path("partial.001"));
    QCOMPARE(partial.Number("miscellaneous", "FLASH"), 118);  // names ignore case
    QCOMPARE(partial.Number("Miscellaneous", "Triangle"), 59);
    QCOMPARE(partial.Number("Miscellaneous", "Dissolve"), 59);  // not a number
    QCOMPARE(partial.Number("Arc Wiping", "Left"), 59);
  }

  // The file on disk is named in lower case, unlike the name looked for, so BesideProgram must
  // match the file name without regard to case.
  void catalogueBesideProgramIsFoundIgnoringCase() {
    Scratch dir;
    dir.Write("dorixsaver.001", "[Splash Show]\nLeft=120\n");
    const EffectCatalogue catalogue = EffectCatalogue::BesideProgram(dir.Path());
    QCOMPARE(catalogue.Number("Splash Show", "Left"), 120);
  }
};

// Runs with a core application only, since no widgets are made.
QTEST_GUILESS_MAIN(EffectCatalogueTest)
#include "EffectCatalogueTest.moc"
