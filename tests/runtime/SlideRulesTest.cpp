/*
 * Checks the slide-show rules on their own, with no window: picture order and shuffling,
 * demonstration candidates, transition draws, the speed table, interval clamping, the reason a
 * show stays black, and caption text. The Sequence helper keeps one PictureCursor and one Random
 * across repeated ChooseNextPicture calls, so each pick can depend on the one before it. The
 * data-driven slots pair a _data table with QFETCH. blackShowReason writes a settings file into a
 * scratch folder, loads it with LoadSettings, and then asks BlackShowReason.
 */
#include <QtTest>
#include <set>

#include "runtime/SlideRules.h"
#include "support/TestSupport.h"

using namespace dorix;

namespace {

// The cursor and generator persist across all n calls, so the list shows how each choice follows
// the last one. The default seed of 7 keeps calls without a seed repeatable.
std::vector<std::string> Sequence(const std::vector<std::string>& list, bool random, int n,
                                  uint64_t seed = 7) {
  Random r(seed);
  PictureCursor cursor;
  std::vector<std::string> seen;
  for (int i = 0; i < n; ++i) {
    // Each pick is read back from cursor.CurrentPicture after the call, not from anything the call
    // returns.
    ChooseNextPicture(list, random, cursor, r);
    seen.push_back(cursor.CurrentPicture);
  }
  return seen;
}

}  // namespace

class SlideRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void pictureOrder() {
    // Unshuffled order wraps around: five picks from three pictures give A, B, C, then A and B
    // again.
    QCOMPARE(Sequence({"A", "B", "C"}, false, 5), (std::vector<std::string>{"A", "B", "C", "A", "B"}));
    // Two pictures shuffled can only alternate.
    const auto two = Sequence({"A", "B"}, true, 6);
    for (size_t i = 1; i < two.size(); ++i) QVERIFY(two[i] != two[i - 1]);
    // When every entry is the same name, the no-repeat rule cannot hold, so the name repeats
    // instead of the choice stalling.
    QCOMPARE(Sequence({"same", "same", "same"}, true, 3), (std::vector<std::string>{"same", "same", "same"}));
    QCOMPARE(Sequence({"only"}, false, 2), (std::vector<std::string>{"only", "only"}));
    // An empty list leaves an empty current picture rather than failing.
    QCOMPARE(Sequence({}, true, 1), (std::vector<std::string>{""}));
  }

  void shuffleNeverRepeatsAndReachesEveryone() {
    // "A" is listed twice, so only four distinct names can appear.
    const std::vector<std::string> list{"A", "B", "C", "D", "A"};
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      const auto seq = Sequence(list, true, 200, seed);
      std::set<std::string> all(seq.begin(), seq.end());
      // For each of the 20 seeds, all four distinct names appear within 200 picks.
      QCOMPARE(all.size(), size_t{4});
      for (size_t i = 1; i < seq.size(); ++i) QVERIFY(seq[i] != seq[i - 1]);
    }
  }

  void allSame() {
    QVERIFY(AllPicturesSame({}));
    QVERIFY(AllPicturesSame({"x"}));
    QVERIFY(AllPicturesSame({"x", "x"}));
    // The comparison is case-sensitive: "x" and "X" differ.
    QVERIFY(!AllPicturesSame({"x", "X"}));
    QVERIFY(!AllPicturesSame({"x", "x", "y"}));
  }

  // The show's own first two pictures in turn; the demonstration pictures while it has
  // none.
  void demoPicturesAlternate() {
    // With no list, the demonstration pictures alternate. The current name is matched ignoring its
    // folder and case, so /opt/d/T1.JPG counts as t1.jpg and t2.jpg comes next.
    QCOMPARE(DemoCandidate({}, ""), std::string("t1.jpg"));
    QCOMPARE(DemoCandidate({}, "/opt/d/T1.JPG"), std::string("t2.jpg"));
    QCOMPARE(DemoCandidate({}, "/opt/d/t2.jpg"), std::string("t1.jpg"));
    const std::vector<std::string> list{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
    QCOMPARE(DemoCandidate(list, ""), list[0]);
    QCOMPARE(DemoCandidate(list, list[0]), list[1]);
    QCOMPARE(DemoCandidate(list, list[1]), list[0]);
    // A current picture that is not in the list restarts at the list's first entry.
    QCOMPARE(DemoCandidate(list, "/opt/d/t1.jpg"), list[0]);
    // A one-picture list can only offer that picture again.
    QCOMPARE(DemoCandidate({"/p/a.jpg"}, "/p/a.jpg"), std::string("/p/a.jpg"));
  }

  void effects() {
    Random r(3);
    TransitionSet only40;
    only40.set(40);
    // With only effect 40 enabled, every one of the 50 draws must return 40.
    for (int i = 0; i < 50; ++i) QCOMPARE(ChooseEffect(only40, r), 40);
    // An empty set and a set holding only 0 both give 0.
    QCOMPARE(ChooseEffect(TransitionSet{}, r), 0);
    TransitionSet onlyZero;
    onlyZero.set(0);
    QCOMPARE(ChooseEffect(onlyZero, r), 0);
    std::set<int> drawn;
    const TransitionSet all = SaverSetting::DefaultTransitions();
    for (int i = 0; i < 5000; ++i) drawn.insert(ChooseEffect(all, r));
    // Over 5000 draws from the default set, exactly 123 distinct effects appear; 0 and 119 never
    // do, while 1 and 127 do.
    QCOMPARE(drawn.size(), size_t{123});
    QVERIFY(!drawn.count(0) && !drawn.count(119) && drawn.count(127) && drawn.count(1));
  }

  void speeds_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("delay");
    // Speeds 1 to 5 map to a step and a delay; speeds outside that range have no entry, written as
    // -1 in both columns.
    QTest::newRow("1") << 1 << 10 << 1;
    QTest::newRow("2") << 2 << 6 << 20;
    QTest::newRow("3") << 3 << 4 << 30;
    QTest::newRow("4") << 4 << 2 << 30;
    QTest::newRow("5") << 5 << 1 << 30;
    QTest::newRow("0 leaves the surface alone") << 0 << -1 << -1;
    QTest::newRow("9 leaves the surface alone") << 9 << -1 << -1;
  }

  void speeds() {
    QFETCH(int, speed);
    QFETCH(int, step);
    QFETCH(int, delay);
    const auto p = SpeedFor(speed);
    // -1 marks an empty result from SpeedFor.
    QCOMPARE(p ? p->Step : -1, step);
    QCOMPARE(p ? p->Delay : -1, delay);
  }

  void slideIntervals_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("ms");
    QTest::newRow("3 s") << 3 << 3000;
    QTest::newRow("0: no next slide") << 0 << 0;
    QTest::newRow("negative counts as 0") << -5 << 0;
    // 2147483 s × 1000 = 2147483000, which is below INT_MAX (2147483647); 2147484 × 1000 would
    // exceed it, so that value and anything larger are held at 2147483000.
    QTest::newRow("largest that fits") << 2147483 << 2147483000;
    QTest::newRow("one more is kept there") << 2147484 << 2147483000;
    QTest::newRow("hand-written huge value") << 2147483647 << 2147483000;
  }
  void slideIntervals() {
    QFETCH(int, seconds);
    // QTEST fetches the "ms" column and compares it with the result.
    QTEST(SlideIntervalMs(seconds), "ms");
  }

  // Why a show can only stay black, for the line it writes on standard error.
  void blackShowReason_data() {
    QTest::addColumn<QByteArray>("settings");  // "<none>" for no file, "<folder>" for a folder
    QTest::addColumn<QString>("reason");       // the start of it; empty for none
    QTest::newRow("no settings file") << QByteArray("<none>") << "no settings file";
    QTest::newRow("a folder in its place") << QByteArray("<folder>") << "the settings file";
    // No [Pictures] section and a section whose only entry is 0 both expect the exact "lists no
    // picture to show" message.
    QTest::newRow("no pictures") << QByteArray("[Set]\nImageInterval=3\n") << "";
    QTest::newRow("every picture missing") << QByteArray("[Pictures]\n/nowhere/a.jpg=1\n/nowhere/b.jpg=1\n")
                                           << "none of the 2 pictures listed in";
    QTest::newRow("every picture unchecked") << QByteArray("[Pictures]\nhere.jpg=0\n") << "";
    // "<ok>" means BlackShowReason returns an empty string.
    QTest::newRow("a picture to show") << QByteArray("[Pictures]\nhere.jpg=1\n") << "<ok>";
  }
  void blackShowReason() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, reason);
    test::Scratch dir;
    // This file makes the relative entry here.jpg=1 name a picture that exists, unlike the
    // /nowhere paths.
    dir.Write("here.jpg", "x");
    if (settings == "<folder>")
      QVERIFY(QDir().mkpath(QString::fromStdString(dir.Path("MyShow.002"))));
    else if (settings != "<none>")
      dir.Write("MyShow.002", settings);
    SaverContext ctx;
    // Settings are found from the program path: MyShow.scr leads to MyShow.002 in the same folder.
    LoadSettings(ctx, dir.Path("MyShow.scr"));
    const QString why = QString::fromStdString(BlackShowReason(ctx));
    if (reason == "<ok>") {
      QCOMPARE(why, QString());
    } else if (reason.isEmpty()) {
      QCOMPARE(why, QString::fromStdString(dir.Path("MyShow.002") + " lists no picture to show"));
    } else {
      // Only the start of other reasons is fixed, but each one must also name the settings file's
      // full path.
      QVERIFY2(why.startsWith(reason), qPrintable(why));
      if (settings == "<folder>") QVERIFY(why.endsWith(" is a directory"));
      QVERIFY(why.contains(QString::fromStdString(dir.Path("MyShow.002"))));
    }
  }

  void captions_data() {
    QTest::addColumn<bool>("name");
    QTest::addColumn<bool>("path");
    QTest::addColumn<bool>("ext");
    QTest::addColumn<bool>("additional");
    QTest::addColumn<QString>("expected");
    // The additional text comes first, and with the path included the full path replaces the bare
    // name.
    QTest::newRow("everything") << true << true << true << true << "Photo: /pics/cat.jpg";
    QTest::newRow("name only") << true << false << false << false << "cat";
    // The path and extension flags add nothing unless the name flag is set.
    QTest::newRow("path without name is nothing") << false << true << true << false << "";
    QTest::newRow("text only") << false << false << false << true << "Photo: ";
    QTest::newRow("name and extension") << true << false << true << false << "cat.jpg";
  }

  void captions() {
    QFETCH(bool, name);
    QFETCH(bool, path);
    QFETCH(bool, ext);
    QFETCH(bool, additional);
    QFETCH(QString, expected);
    SaverSetting s;
    s.IncludeFilename = name;
    s.IncludePath = path;
    s.IncludeExt = ext;
    s.IncludeAdditionalText = additional;
    s.AdditionalText = "Photo: ";
    QCOMPARE(QString::fromStdString(BuildCaptionText(s, "/pics/cat.jpg")), expected);
  }

  void captionsShown() {
    SaverSetting s;
    // A default SaverSetting has captions positioned off.
    QVERIFY(!CaptionsShown(s, false));  // position off
    s.CaptionPosition = cpTopOfScreen;
    QVERIFY(CaptionsShown(s, false));
    // A true second argument hides captions even when a position is set.
    QVERIFY(!CaptionsShown(s, true));
    s.ForceHide = true;
    // ForceHide overrides a set position.
    QVERIFY(!CaptionsShown(s, false));
  }
};

// The rules need no GUI application, so a GUI-less QCoreApplication is enough.
QTEST_GUILESS_MAIN(SlideRulesTest)
#include "SlideRulesTest.moc"
