#include <QtTest>
#include <map>
#include <set>

#include "builder/EffectCatalogue.h"
#include "builder/EffectTree.h"
#include "support/TestSupport.h"

using namespace dorix;
using namespace dorix::builder;
using dorix::test::Scratch;

namespace {

std::string ShippedCatalogue() {
  return test::SourceDir() + "/data/DorixSaver.001";
}

std::set<int> Range(int from, int to) {
  std::set<int> s;
  for (int i = from; i <= to; ++i) s.insert(i);
  return s;
}

std::set<int> Join(std::initializer_list<std::set<int>> parts) {
  std::set<int> s;
  for (const auto& p : parts) s.insert(p.begin(), p.end());
  return s;
}

}  // namespace

class EffectCatalogueTest : public QObject {
  Q_OBJECT

 private slots:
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
    std::map<int, int> seen;
    for (const EffectCategory& category : EffectCategories()) {
      for (std::string_view effect : category.Effects) {
        const int number = catalogue.Number(category.Caption, effect);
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
  void namedStylesMatchWhatTheyDraw() {
    QFETCH(QString, category);
    QFETCH(QString, effect);
    QFETCH(int, style);
    const EffectCatalogue catalogue(ShippedCatalogue());
    QCOMPARE(catalogue.Number(category.toStdString(), effect.toStdString()), style);
  }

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

  void catalogueBesideProgramIsFoundIgnoringCase() {
    Scratch dir;
    dir.Write("dorixsaver.001", "[Splash Show]\nLeft=120\n");
    const EffectCatalogue catalogue = EffectCatalogue::BesideProgram(dir.Path());
    QCOMPARE(catalogue.Number("Splash Show", "Left"), 120);
  }
};

QTEST_GUILESS_MAIN(EffectCatalogueTest)
#include "EffectCatalogueTest.moc"
