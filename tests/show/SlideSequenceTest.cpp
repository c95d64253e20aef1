// The next slide's choice without a window: the picture chosen ahead taken only while
// it fits the show, shows that start further along the list, the effect and direction
// in their order, and the show's clock as data.
#include <QtTest>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "show/SlideSequence.h"

using namespace dorix;

namespace {

const std::vector<std::string> kList{"A", "B", "C", "D"};

EffectSet Only(std::initializer_list<int> effects) {
  EffectSet set;
  for (int e : effects) set.set(static_cast<size_t>(e));
  return set;
}

}  // namespace

class SlideSequenceTest : public QObject {
  Q_OBJECT

 private slots:
  // The picture after the current one is chosen with it; the next slide takes it
  // unless the list or its order changed since, or it was forgotten.
  void theChoiceAheadHoldsWhileItFits() {
    SlideSequence s(5);
    QVERIFY(s.Ahead() == nullptr);
    QVERIFY(!s.Advance(kList, false));
    QCOMPARE(s.CurrentPicture(), std::string("A"));
    QCOMPARE(s.Ahead()->CurrentPicture, std::string("B"));
    QVERIFY(s.Advance(kList, false));
    QCOMPARE(s.CurrentPicture(), std::string("B"));
    // Another list: chosen afresh from the current place.
    QVERIFY(!s.Advance({"B", "C", "E"}, false));
    QCOMPARE(s.CurrentPicture(), std::string("E"));
    // Another order: the same.
    s.Advance(kList, false);
    QVERIFY(!s.Advance(kList, true));
    QVERIFY(s.Advance(kList, true));
    s.ForgetAhead();
    QVERIFY(s.Ahead() == nullptr);
    QVERIFY(!s.Advance(kList, true));
  }

  // Choosing the first picture ahead (to decode it while the show opens) draws what
  // the first slide would have drawn: a show that does so and one that does not (the
  // video export) go through the same pictures and effects.
  void choosingTheFirstAheadChangesNoDraw() {
    for (const bool shuffled : {false, true}) {
      SlideSequence early(11), plain(11);
      early.Skip(kList, shuffled, 2);
      plain.Skip(kList, shuffled, 2);
      early.ChooseAhead(kList, shuffled);
      const std::string first = early.Ahead()->CurrentPicture;
      early.ChooseAhead(kList, shuffled);  // once chosen, kept
      QCOMPARE(early.Ahead()->CurrentPicture, first);
      for (int i = 0; i < 12; ++i) {
        QVERIFY(early.Advance(kList, shuffled));
        plain.Advance(kList, shuffled);
        QCOMPARE(early.CurrentPicture(), plain.CurrentPicture());
        if (i == 0) QCOMPARE(early.CurrentPicture(), first);
        // Every effect enabled, so that no draw is rejected and each one shows.
        QCOMPARE(early.ChooseTransition(EffectSet().set(), true).style,
                 plain.ChooseTransition(EffectSet().set(), true).style);
      }
    }
    SlideSequence empty(3);
    empty.ChooseAhead({}, false);
    QVERIFY(empty.Ahead() == nullptr);
  }

  void anEmptyListChangesNothing() {
    SlideSequence s(5);
    s.Advance(kList, false);
    QVERIFY(!s.Advance({}, false));
    QCOMPARE(s.CurrentPicture(), std::string("A"));
    QVERIFY(s.Ahead() == nullptr);
  }

  // A show started count pictures on shows list[count] first, in order; shuffled it
  // still never shows one picture twice running.
  void startingFurtherOn_data() {
    QTest::addColumn<int>("count");
    for (int k : {0, 1, 2, 3, 5}) QTest::newRow(std::to_string(k).c_str()) << k;
  }
  void startingFurtherOn() {
    QFETCH(int, count);
    SlideSequence inOrder(9);
    inOrder.Skip(kList, false, count);
    inOrder.Advance(kList, false);
    QCOMPARE(inOrder.CurrentPicture(), kList[static_cast<size_t>(count) % kList.size()]);
    SlideSequence shuffled(9);
    shuffled.Skip(kList, true, count);
    std::string last = shuffled.CurrentPicture();
    for (int i = 0; i < 20; ++i) {
      shuffled.Advance(kList, true);
      QVERIFY(shuffled.CurrentPicture() != last);
      last = shuffled.CurrentPicture();
    }
  }

  // Shuffled, every picture comes once a round, each round in an order of its own, and
  // no round begins with the picture the one before ended with.
  void shuffleShowsEveryPictureOnceARound() {
    std::vector<std::string> list;
    for (int i = 0; i < 20; ++i) list.push_back("P" + std::to_string(i));
    std::vector<std::string> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    constexpr int kRounds = 8;
    for (const uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
      SlideSequence s(seed);
      std::vector<std::string> shown;
      for (int i = 0; i < 20 * kRounds; ++i) {
        s.Advance(list, true);
        shown.push_back(s.CurrentPicture());
      }
      std::set<std::vector<std::string>> orders;
      for (size_t r = 0; r < kRounds; ++r) {
        std::vector<std::string> round(shown.begin() + static_cast<long>(r * 20),
                                       shown.begin() + static_cast<long>(r * 20 + 20));
        orders.insert(round);
        std::sort(round.begin(), round.end());
        QCOMPARE(round, sorted);
      }
      QCOMPARE(orders.size(), size_t(kRounds));
      for (size_t i = 1; i < shown.size(); ++i) QVERIFY2(shown[i] != shown[i - 1], shown[i].c_str());
    }
    // Two pictures: every round's first differs from the one before's last, so they take
    // turns, through the picture chosen ahead too.
    SlideSequence two(8);
    std::string last;
    for (int i = 0; i < 100; ++i) {
      two.Advance({"A", "B"}, true);
      QVERIFY(two.CurrentPicture() != last);
      last = two.CurrentPicture();
    }
  }

  // A list that grows or shrinks while a round goes on starts a round of its own.
  void aChangedListStartsANewRound() {
    SlideSequence s(4);
    for (int i = 0; i < 3; ++i) s.Advance(kList, true);
    const std::vector<std::string> more{"A", "B", "C", "D", "E", "F"};
    std::set<std::string> seen;
    for (int i = 0; i < 6; ++i) {
      s.Advance(more, true);
      seen.insert(s.CurrentPicture());
    }
    QCOMPARE(seen.size(), size_t(6));
  }

  // The effect is drawn first, then the direction; reversing only where allowed, and
  // a fixed effect (the demonstration) draws no effect but still a direction.
  void effectThenDirection() {
    SlideSequence s(11);
    Random same(11);
    const EffectSet enabled = Only({7, 40, 101});
    int reversed = 0;
    for (int i = 0; i < 300; ++i) {
      const SlideEffect e = s.ChooseTransition(enabled, true);
      QCOMPARE(e.style, ChooseEffect(enabled, same));
      QVERIFY(e.reverse.has_value());
      QCOMPARE(*e.reverse, same(3) == 0);
      reversed += *e.reverse;
    }
    QVERIFY2(reversed > 70 && reversed < 130, qPrintable(QString::number(reversed)));
    const SlideEffect fixed = s.ChooseTransition(enabled, false, 77);
    QCOMPARE(fixed.style, 77);
    QVERIFY(!fixed.reverse.has_value());
    QCOMPARE(s.ChooseTransition(EffectSet{}, false).style, 0);
  }

  void timingIsData() {
    QCOMPARE(SlideTiming::kFirstSlideMs, 100);
    const SlideTiming usual = TimingOf(3, 3);
    QCOMPARE(usual.intervalMs, 3000);
    QVERIFY(usual.speed && *usual.speed == (SpeedPreset{4, 30}));
    const SlideTiming odd = TimingOf(0, 9);
    QCOMPARE(odd.intervalMs, 0);
    QVERIFY(!odd.speed);
  }
};

QTEST_GUILESS_MAIN(SlideSequenceTest)
#include "SlideSequenceTest.moc"
