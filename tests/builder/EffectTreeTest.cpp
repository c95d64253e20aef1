/*
 * Checks EffectTree, which keeps a check state and a transition number for each effect of
 * EffectCategories and derives each category's state from its effects. Find turns captions into
 * EffectNode positions, Shipped reads the catalogue kept in the source tree, and All gives a set
 * with every transition on. Most tests call Load first. Load arms the tree for clicks and fills in
 * the numbers, and only the first Load after construction or ResetTag takes effect.
 */
#include <QtTest>

#include "builder/project/EffectTree.h"
#include "support/TestSupport.h"

using namespace dorix;
using namespace dorix::builder;

namespace {

// Looks a node up by its captions: a category alone gives {category, -1} and an effect gives
// {category, effect}. An unknown caption stops the run through qFatal, so no later check runs
// against a wrong node.
EffectNode Find(std::string_view category, std::string_view effect = {}) {
  const auto categories = EffectCategories();
  for (size_t c = 0; c < categories.size(); ++c) {
    if (categories[c].Caption != category) continue;
    if (effect.empty()) return {static_cast<int>(c), -1};
    for (size_t e = 0; e < categories[c].Effects.size(); ++e)
      if (categories[c].Effects[e] == effect) return {static_cast<int>(c), static_cast<int>(e)};
  }
  qFatal("no such node");
}

EffectCatalogue Shipped() {
  // The numbers asserted below, such as 118 for Flash, are whatever this shipped catalogue
  // assigns.
  return EffectCatalogue(test::SourceDir() + "/data/DorixSaver.001");
}

TransitionSet All() {
  TransitionSet s;
  // set() with no position turns every transition on.
  s.set();
  return s;
}

}  // namespace

class EffectTreeTest : public QObject {
  Q_OBJECT

 private slots:
  void loadChecksEnabledEffectsOnce() {
    EffectTree tree;
    // Before any Load, Tag is 0 and Flash already reports 59, the number that the odd-catalogue
    // test shows for effects without an entry.
    QCOMPARE(tree.Tag(), 0);
    QCOMPARE(tree.Number(Find("Miscellaneous", "Flash")), 59);
    TransitionSet enabled = SaverSetting::DefaultTransitions();
    // Turning off only 118, Flash's number in the shipped catalogue, leaves Flash unchecked and
    // Dissolve checked, so Miscellaneous comes out Partly.
    enabled.reset(118);
    tree.Load(Shipped(), enabled);
    QCOMPARE(tree.Tag(), 1);
    QCOMPARE(tree.Number(Find("Miscellaneous", "Flash")), 118);
    QCOMPARE(tree.State(Find("Miscellaneous", "Flash")), CheckState::Unchecked);
    QCOMPARE(tree.State(Find("Miscellaneous", "Dissolve")), CheckState::Checked);
    QCOMPARE(tree.State(Find("Miscellaneous")), CheckState::Partly);
    QCOMPARE(tree.State(Find("Arc Wiping")), CheckState::Checked);
    // The rotations are never enabled by loading.
    QCOMPARE(tree.State(Find("Splash Show")), CheckState::Unchecked);

    // A second Load while Tag is 1 changes nothing; after ResetTag it loads afresh.
    tree.Load(Shipped(), All());
    QCOMPARE(tree.State(Find("Miscellaneous", "Flash")), CheckState::Unchecked);
    tree.ResetTag();
    tree.Load(Shipped(), All());
    QCOMPARE(tree.State(Find("Miscellaneous", "Flash")), CheckState::Checked);
  }

  void clicksAreIgnoredUntilLoaded() {
    EffectTree tree;
    // While the tree is unloaded, SetChecked reports false and changes no state.
    QVERIFY(!tree.SetChecked(Find("Arc Wiping"), true));
    QCOMPARE(tree.State(Find("Arc Wiping", "Left")), CheckState::Unchecked);
  }

  void categoryCascadesAndEffectLeavesSiblings() {
    EffectTree tree;
    tree.Load(Shipped(), TransitionSet());
    // Checking a category sets every one of its effects; clearing it clears them all again.
    QVERIFY(tree.SetChecked(Find("Box Line"), true));
    for (int e = 0; e < tree.EffectCount(Find("Box Line").Category); ++e)
      QCOMPARE(tree.State({Find("Box Line").Category, e}), CheckState::Checked);
    QCOMPARE(tree.State(Find("Box Line")), CheckState::Checked);
    QVERIFY(tree.SetChecked(Find("Box Line"), false));
    QCOMPARE(tree.State(Find("Box Line", "Alternation")), CheckState::Unchecked);

    // Checking one effect leaves its siblings as they were, so the category becomes Partly.
    QVERIFY(tree.SetChecked(Find("Blind Show", "UpDown"), true));
    QCOMPARE(tree.State(Find("Blind Show", "UpDown")), CheckState::Checked);
    QCOMPARE(tree.State(Find("Blind Show", "Left Line")), CheckState::Unchecked);
    QCOMPARE(tree.State(Find("Blind Show", "LeftRight Cross")), CheckState::Unchecked);
    QCOMPARE(tree.State(Find("Blind Show")), CheckState::Partly);
  }

  void selectAllAndDisableAll() {
    EffectTree tree;
    tree.Load(Shipped(), SaverSetting::DefaultTransitions());
    tree.SetAll(true);
    QVERIFY(tree.UncheckedNumbers().empty());
    // 127 is the number of effects, the range EffectIndex covers in the last test.
    QCOMPARE(tree.CheckedSet().count(), size_t(127));
    tree.SetAll(false);
    QCOMPARE(tree.UncheckedNumbers().size(), size_t(127));
    QVERIFY(tree.CheckedSet().none());
  }

  void onlyFlashUncheckedGivesItsNumberAlone() {
    EffectTree tree;
    tree.Load(Shipped(), All());
    QVERIFY(tree.SetChecked(Find("Miscellaneous", "Flash"), false));
    QCOMPARE(tree.UncheckedNumbers(), std::vector<int>{118});
  }

  void numbersAbove127AreIgnoredInTheEnabledSet() {
    test::Scratch dir;
    // Flash gets a number outside 0..127 and Triangle gets 117; every other effect has no entry.
    dir.Write("odd.001", "[Miscellaneous]\nFlash=200\nTriangle=117\n");
    EffectTree tree;
    tree.Load(EffectCatalogue(dir.Path("odd.001")), All());
    QCOMPARE(tree.State(Find("Miscellaneous", "Flash")), CheckState::Unchecked);  // not in 0..127
    tree.SetAll(true);
    const TransitionSet set = tree.CheckedSet();
    QVERIFY(set.test(117));
    QVERIFY(set.test(59));  // every effect without an entry stands for 59
    // Most effects share 59, so checking all of them yields only two distinct transitions.
    QCOMPARE(set.count(), size_t(2));
  }

  void categoryClickPreviewsItsFirstEffect() {
    EffectTree tree;
    tree.Load(Shipped(), All());
    // A category previews its first effect and carries that effect's number; an effect previews
    // itself.
    const EffectNode node = tree.PreviewNode(Find("Splash Show"));
    QCOMPARE(tree.Caption(node), std::string_view("Left"));
    QCOMPARE(tree.Number(Find("Splash Show")), tree.Number(Find("Splash Show", "Left")));
    QCOMPARE(tree.PreviewNode(Find("Swarm Show", "Up")), Find("Swarm Show", "Up"));
  }

  void effectsAreNumberedInTreeOrder() {
    EffectTree tree;
    // EffectIndex counts effects across categories in tree order, 0 to 126. A category node has no
    // index and gives -1, and EffectAt one past the last effect gives a category node.
    QCOMPARE(tree.EffectIndex(Find("Arc Wiping", "Left")), 0);
    QCOMPARE(tree.EffectIndex(Find("Regular Wiping", "Left")), 10);
    QCOMPARE(tree.EffectIndex(Find("Miscellaneous", "Dissolve")), 126);
    QCOMPARE(tree.EffectIndex(Find("Box Line")), -1);
    for (int i = 0; i < 127; ++i) QCOMPARE(tree.EffectIndex(tree.EffectAt(i)), i);
    QVERIFY(tree.EffectAt(127).IsCategory());
  }
};

QTEST_GUILESS_MAIN(EffectTreeTest)
#include "EffectTreeTest.moc"
