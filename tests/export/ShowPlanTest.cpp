// The show's clock as a video plan: speeds, intervals, the first slide's delay, lengths.
#include <QtTest>
#include <stdexcept>

#include "export/ShowPlan.h"

using namespace dorix;

// Declaring ExportLength as a metatype lets QTest::addColumn and QFETCH carry the struct through
// QVariant table cells.
Q_DECLARE_METATYPE(ExportLength)

class ShowPlanTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives the settings, then the plan PlanShow should build for 4 pictures at 30 frames a
  // second. The expected values fit a start of 100 ms plus one slide per picture of (transition +
  // interval). The transition lasts (100 / step − 1) × delay, for example (100/10 − 1) × 1 = 9 ms
  // at speed 1. Video frames are the length times 30 / 1000, rounded up.
  void plans_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("effects");
    QTest::addColumn<ExportLength>("length");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("delay");
    QTest::addColumn<qint64>("transitionMs");
    QTest::addColumn<int>("slides");
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<qint64>("frames");
    // With EveryPicture, each row that uses it expects as many slides as the 4 pictures passed to
    // PlanShow.
    const ExportLength every{ExportLength::EveryPicture, 0};
    // 25 frames of 30 ms; 0.1 s, then 4 x (0.72 s + 3 s): 14.98 s, 449.4 frames at 30 a second.
    QTest::newRow("demo: speed 3, 4 pictures")
        << 3 << 3 << true << every << 4 << 30 << qint64(720) << 4 << qint64(14980) << qint64(450);
    QTest::newRow("speed 1") << 1 << 1 << true << every << 10 << 1 << qint64(9) << 4 << qint64(4136)
                             << qint64(125);
    QTest::newRow("speed 5") << 5 << 1 << true << every << 1 << 30 << qint64(2970) << 4 << qint64(15980)
                             << qint64(480);
    // Speed 9 expects the same step, delay and transition as speed 3, so 100 + 4 × (720 + 1000) =
    // 6980 ms.
    QTest::newRow("speed outside 1..5")
        << 9 << 1 << true << every << 4 << 30 << qint64(720) << 4 << qint64(6980) << qint64(210);
    QTest::newRow("no effect: instant")
        << 3 << 2 << false << every << 4 << 30 << qint64(0) << 4 << qint64(8100) << qint64(243);
    // With interval 0, the plan holds a single slide: 100 + 720 + 3000 = 3820 ms.
    QTest::newRow("interval 0: one slide held")
        << 3 << 0 << true << every << 4 << 30 << qint64(720) << 1 << qint64(3820) << qint64(115);
    QTest::newRow("7 slides") << 3 << 3 << true << ExportLength{ExportLength::Slides, 7} << 4 << 30
                              << qint64(720) << 7 << qint64(26140) << qint64(785);
    // Ten seconds cuts the show short. Slides start at 100, 3820 and 7540 ms, so 3 begin before
    // 10000 ms.
    QTest::newRow("10 seconds") << 3 << 3 << true << ExportLength{ExportLength::Seconds, 10} << 4 << 30
                                << qint64(720) << 3 << qint64(10000) << qint64(300);
    // At 50 ms, the end comes before the first slide's 100 ms start. That leaves 0 slides, and 1.5
    // frames round up to 2.
    QTest::newRow("ends before the first slide")
        << 3 << 3 << true << ExportLength{ExportLength::Seconds, 0.05} << 4 << 30 << qint64(720) << 0
        << qint64(50) << qint64(2);
  }
  void plans() {
    QFETCH(int, speed);
    QFETCH(int, interval);
    QFETCH(bool, effects);
    QFETCH(ExportLength, length);
    SaverSetting s;
    s.EffectSpeed = speed;
    s.ImageInterval = interval;
    // Clearing every enabled transition makes each row without effects expect a transition of 0
    // ms.
    if (!effects) s.EnabledTransitions.reset();
    const ShowPlan plan = PlanShow(s, length, 4, 30);
    QTEST(plan.step, "step");
    QTEST(plan.delayMs, "delay");
    QTEST(qint64(plan.transitionMs), "transitionMs");
    QTEST(plan.slides, "slides");
    QTEST(qint64(plan.lengthMs), "lengthMs");
    QTEST(qint64(plan.videoFrames), "frames");
  }

  void slidesFollowTheirTransitionsAndIntervals() {
    SaverSetting s;  // speed 3, interval 3
    // The default ExportLength at 25 frames a second. Slides start 3720 ms apart, and frame 3
    // falls at 3 × 1000 / 25 = 120 ms.
    const ShowPlan plan = PlanShow(s, {}, 4, 25);
    QCOMPARE(plan.SlideStartMs(0), int64_t{100});
    QCOMPARE(plan.SlideStartMs(2), int64_t{100 + 2 * 3720});
    QCOMPARE(plan.FrameTimeMs(3), 120.0);
  }

  // A slide count of zero, zero seconds and zero pictures each make PlanShow throw instead of
  // returning a plan.
  void lengthsBelowOneAreRefused() {
    SaverSetting s;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PlanShow(s, {ExportLength::Slides, 0}, 4, 30));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PlanShow(s, {ExportLength::Seconds, 0}, 4, 30));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PlanShow(s, {}, 0, 30));
  }
};

QTEST_APPLESS_MAIN(ShowPlanTest)
#include "ShowPlanTest.moc"
