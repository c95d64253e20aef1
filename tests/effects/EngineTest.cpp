/*
 * Tests EffectEngine, which plays a transition from an old picture to a new one in progress steps
 * up to 100, either on a worker thread or in a loop on the calling thread. A fake clock replaces
 * platform time: it moves only when the engine sleeps, when a repaint charges its render cost, or
 * at each message pump, and it records each sleep, so frame pacing can be checked exactly.
 * FakeHost plays the main thread. RunUntil waits until WakeMainThread is called or 5 ms pass, then
 * calls ServeWorkers, so the worker's requests are answered on the test thread. Rig owns a host,
 * an engine and two 40 x 30 noise pictures; init installs the fake clock before each test and
 * cleanup removes it.
 */
#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "EffectsTestUtil.h"
#include "effects/EffectEngine.h"
#include "platform/Clock.h"

using namespace dorix;
using namespace dorix::test;

namespace {

// A clock that moves only when someone sleeps or a test moves it.
std::atomic<uint32_t> fakeNow{0};
// FakeSleep can run on the worker thread, so appends to sleeps go through this mutex.
std::mutex sleepsMutex;
std::vector<uint32_t> sleeps;
uint32_t FakeTick() {
  return fakeNow.load();
}
// A sleep advances the clock at once by the requested amount instead of waiting.
void FakeSleep(uint32_t ms) {
  {
    std::lock_guard lock(sleepsMutex);
    sleeps.push_back(ms);
  }
  fakeNow += ms;
}
// This clock is installed by init before every test and removed by cleanup.
const platform::ClockBackend kFakeClock{FakeTick, FakeSleep};

// The main thread's side: records what the engine asks of its control and answers the
// worker's calls when woken.
class FakeHost : public EffectHost {
 public:
  EffectEngine* engine = nullptr;
  std::vector<int> progressSeen;
  int completed = 0;
  int repaints = 0;
  int captions = 0;
  int pumps = 0;
  // RepaintNow adds this cost to the clock, so the engine sees each frame take this long.
  uint32_t renderCostMs = 0;  // how long each frame pretends to take
  bool destroying = false;
  std::vector<Rect> invalidated;
  std::function<void()> onProgress;

  bool Painting() const override { return false; }
  bool Destroying() const override { return destroying; }
  void InvalidateArea(const Rect& area) override { invalidated.push_back(area); }
  void RepaintNow() override {
    ++repaints;
    fakeNow += renderCostMs;
  }
  void DrawCaption() override { ++captions; }
  // maxWaitMs is ignored. Each pump advances the clock by 1 ms and serves the worker, so a wait
  // that pumps still moves forward.
  void PumpMessages(uint32_t maxWaitMs) override {
    ++pumps;
    fakeNow += 1;
    Serve();
  }
  // woken_ is a latch, so a wake that comes before RunUntil starts waiting is not lost.
  void WakeMainThread() override {
    std::lock_guard lock(mutex_);
    woken_ = true;
    wake_.notify_all();
  }
  void ProgressChanged() override {
    // Records the progress at every change. onProgress lets a test act from inside a frame, for
    // example to stop, switch to manual or throw.
    progressSeen.push_back(engine->Progress());
    if (onProgress) onProgress();
  }
  void Completed() override { ++completed; }

  void Serve() {
    if (engine) engine->ServeWorkers();
  }
  // The main loop: answers the worker until done() holds (or a generous timeout).
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      {
        std::unique_lock lock(mutex_);
        // The wait ends on a wake or after 5 ms. woken_ is then cleared, so one wake serves the
        // worker only once.
        wake_.wait_for(lock, std::chrono::milliseconds(5), [this] { return woken_; });
        woken_ = false;
      }
      // Serving also happens after a timeout, so a request whose wake was missed is answered by
      // polling.
      Serve();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
};

struct Rig {
  FakeHost host;
  // host is declared first, so it is built before the engine that holds it and destroyed after it.
  EffectEngine engine{host};
  Bitmap oldPicture = NoiseBitmap(40, 30, 1), newPicture = NoiseBitmap(40, 30, 2);
  Rig() { host.engine = &engine; }
  // The destructor body runs before the engine member is destroyed, so the engine already sees
  // Destroying() as true while it shuts down.
  ~Rig() { host.destroying = true; }
  bool Start() {
    // The preparation callback fills both bitmaps with the rig's pictures;
    // failedPreparationLeavesNothingRunning uses a callback that throws instead.
    return engine.StartTransition(40, 30, [this](Bitmap& o, Bitmap& n) {
      o = oldPicture;
      n = newPicture;
    });
  }
  // Idle means the run has ended and no worker remains, not just that progress reached its end.
  bool Idle() const { return !engine.Running() && !engine.HasWorker(); }
};

// The end is always appended even when the step skips it. Range(6, 100, 6) gives 6, 12, ..., 96,
// 100, and Range(100, 0, -6) gives 100, 94, ..., 4, 0.
std::vector<int> Range(int from, int to, int step) {
  std::vector<int> v;
  for (int p = from; step > 0 ? p < to : p > to; p += step) v.push_back(p);
  v.push_back(to);
  return v;
}

}  // namespace

class EngineTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // Every test starts the fake clock at 1000 with no recorded sleeps.
    fakeNow = 1000;
    sleeps.clear();
    platform::UseClock(&kFakeClock);
  }
  void cleanup() { platform::UseClock(nullptr); }

  void runsVisitEveryStep_data() {
    QTest::addColumn<bool>("threaded");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("step");
    QTest::addColumn<std::vector<int>>("visited");
    for (bool threaded : {true, false}) {
      const char* how = threaded ? "worker" : "loop";
      QTest::addRow("%s step 4", how) << threaded << false << 4 << Range(4, 100, 4);
      QTest::addRow("%s step 6 to the end", how) << threaded << false << 6 << Range(6, 100, 6);
      QTest::addRow("%s reverse step 6", how) << threaded << true << 6 << Range(100, 0, -6);
      // A step of 100 reaches the end in one frame, so only 100 is seen.
      QTest::addRow("%s step 100", how) << threaded << false << 100 << std::vector<int>{100};
    }
  }
  void runsVisitEveryStep() {
    QFETCH(bool, threaded);
    QFETCH(bool, reverse);
    QFETCH(int, step);
    Rig rig;
    rig.engine.SetThreaded(threaded);
    rig.engine.SetReverse(reverse);
    rig.engine.SetStep(step);
    QVERIFY(rig.Start());
    QVERIFY(rig.host.RunUntil([&] { return rig.Idle(); }));
    QTEST(rig.host.progressSeen, "visited");
    QCOMPARE(rig.host.completed, 1);
    // After completion both pictures are released, while the screen keeps the last frame.
    QVERIFY(!rig.engine.OldImage() && !rig.engine.NewImage());
    // The last frame stays, and it is the new picture in either direction.
    QCOMPARE(rig.engine.Screen(), rig.newPicture);
    // One caption is drawn for each progress change.
    QCOMPARE(rig.host.captions, static_cast<int>(rig.host.progressSeen.size()));
  }

  void reverseRunPlaysTheStyleBackwardsWithRolesExchanged() {
    Rig rig;
    rig.engine.SetStyle(5);  // a wipe from the left
    rig.engine.SetReverse(true);
    rig.engine.SetManual(true);
    QVERIFY(rig.Start());
    rig.engine.SetProgress(25);  // the old picture has retreated to the left quarter
    // At 25 percent of 40 columns the old picture occupies columns 0 to 9.
    QCOMPARE(DifferingPixels(rig.engine.Screen(), rig.oldPicture, {0, 0, 10, 30}), 0);
    QCOMPARE(DifferingPixels(rig.engine.Screen(), rig.newPicture, {10, 0, 40, 30}), 0);
    rig.engine.SetProgress(100);
    // In reverse, progress 100 shows the old picture and 0 shows the new, the reverse of a forward
    // run.
    QCOMPARE(rig.engine.Screen(), rig.oldPicture);
    rig.engine.SetProgress(0);
    QCOMPARE(rig.engine.Screen(), rig.newPicture);
  }

  void reverseInstantChangeEndsAtOnceOnTheNewPicture() {
    for (bool threaded : {true, false}) {
      Rig rig;
      rig.engine.SetThreaded(threaded);
      rig.engine.SetStyle(0);
      rig.engine.SetReverse(true);
      QVERIFY(rig.Start());
      QVERIFY(rig.host.RunUntil([&] { return rig.Idle(); }));
      // A reverse run ends at progress 0, which shows the new picture.
      QCOMPARE(rig.engine.Progress(), 0);
      QCOMPARE(rig.host.completed, 1);
      QCOMPARE(rig.engine.Screen(), rig.newPicture);
    }
  }

  void startRendersTheFirstFrameOnlyWhenProgressMoves() {
    Rig rig;
    rig.engine.SetManual(true);  // idle: progress goes to 0
    QVERIFY(rig.Start());
    QVERIFY(rig.host.progressSeen.empty());  // already at 0
    rig.engine.SetProgress(150);             // above 100 is 100
    QCOMPARE(rig.host.progressSeen, std::vector<int>{100});
    QCOMPARE(rig.engine.Screen(), rig.newPicture);
    rig.engine.StopTransition();
    QVERIFY(rig.Start());
    QCOMPARE(rig.host.progressSeen, (std::vector<int>{100, 0}));  // from 100 back to 0 at once
    QVERIFY(!rig.Start());                                        // running already
  }

  void goingBackwardsInvalidatesTheWholePicture() {
    Rig rig;
    rig.engine.SetManual(true);
    rig.engine.SetStyle(5);
    rig.Start();
    rig.engine.SetProgress(50);
    rig.host.invalidated.clear();
    // Going back from 50 to 20 first invalidates the whole 40 x 30 picture, then the wipe's 8
    // columns (20 percent of 40).
    rig.engine.SetProgress(20);
    QCOMPARE(rig.host.invalidated.front(), (Rect{0, 0, 40, 30}));
    QCOMPARE(rig.host.invalidated.back(), (Rect{0, 0, 8, 30}));
  }

  void framesArePacedByDelay_data() {
    QTest::addColumn<uint32_t>("start");
    QTest::addColumn<uint32_t>("cost");
    QTest::addColumn<std::vector<uint32_t>>("slept");
    // Step 20 gives five frames and four gaps. Each frame costs 10 ms of the 30 ms delay, so each
    // gap sleeps 20 ms.
    QTest::newRow("sleeps the rest") << 1000u << 10u << std::vector<uint32_t>(4, 20);
    // The tick count passes 2^32 during the run, and the sleeps must come out the same as in the
    // first row.
    QTest::newRow("across the clock's wrap") << 0xfffffff0u << 10u << std::vector<uint32_t>(4, 20);
    // A frame that costs 45 ms already exceeds the 30 ms delay, so the engine never sleeps.
    QTest::newRow("slow frames follow at once") << 1000u << 45u << std::vector<uint32_t>{};
  }
  void framesArePacedByDelay() {
    QFETCH(uint32_t, start);
    QFETCH(uint32_t, cost);
    fakeNow = start;
    Rig rig;
    rig.host.renderCostMs = cost;
    rig.engine.SetDelay(30);
    rig.engine.SetStep(20);
    rig.Start();
    QVERIFY(rig.host.RunUntil([&] { return rig.Idle(); }));
    QTEST(sleeps, "slept");  // none after the last frame
  }

  void zeroDelayNeverSleeps() {
    Rig rig;
    rig.engine.SetDelay(0);
    rig.Start();
    QVERIFY(rig.host.RunUntil([&] { return rig.Idle(); }));
    QVERIFY(sleeps.empty());
    // 25 frames is Range(4, 100, 4), the run with the default step.
    QCOMPARE(rig.host.progressSeen.size(), size_t{25});
  }

  void manualModeHoldsAThreadedRun() {
    Rig rig;
    rig.host.onProgress = [&] {
      // Switching to manual from inside the frame at 40 makes the worker leave while the run stays
      // open.
      if (rig.engine.Progress() == 40) rig.engine.SetManual(true);
    };
    rig.Start();
    QVERIFY(rig.host.RunUntil([&] { return !rig.engine.HasWorker(); }));
    QVERIFY(rig.engine.Running());
    QCOMPARE(rig.engine.Progress(), 40);
    QCOMPARE(rig.host.completed, 0);

    rig.host.onProgress = nullptr;
    // Indexes 0 to 9 hold 4 to 40. SetProgress adds 60 at index 10, and the new worker's first
    // step gives 64 at index 11.
    rig.engine.SetProgress(60);
    rig.engine.SetManual(false);  // a new worker goes on from 60
    QVERIFY(rig.engine.HasWorker());
    QVERIFY(rig.host.RunUntil([&] { return rig.Idle(); }));
    QCOMPARE(rig.host.progressSeen.back(), 100);
    QCOMPARE(rig.host.progressSeen[10], 60);
    QCOMPARE(rig.host.progressSeen[11], 64);
    QCOMPARE(rig.host.completed, 1);
  }

  void manualOffAgainBeforeTheWorkerNoticed() {
    Rig rig;
    rig.host.onProgress = [&] {
      if (rig.engine.Progress() == 20) {
        // Turning manual on and off within one frame must not make the worker repeat or skip a
        // frame.
        rig.engine.SetManual(true);
        rig.engine.SetManual(false);
      }
    };
    rig.Start();
    QVERIFY(rig.host.RunUntil([&] { return rig.Idle(); }));
    QCOMPARE(rig.host.progressSeen, Range(4, 100, 4));  // no frame twice, none skipped
    QCOMPARE(rig.host.completed, 1);
  }

  void stopEndsWithoutCompletion_data() {
    QTest::addColumn<bool>("threaded");
    QTest::addColumn<bool>("fromInsideAFrame");
    QTest::addColumn<int>("stopAt");
    QTest::newRow("worker, from the main loop") << true << false << 32;
    QTest::newRow("worker, inside its own frame") << true << true << 32;
    QTest::newRow("loop, inside a frame") << false << true << 32;
    // Even a stop made inside the frame that reached 100 must prevent the completion call.
    QTest::newRow("worker, inside its last frame") << true << true << 100;
    QTest::newRow("loop, inside its last frame") << false << true << 100;
  }
  void stopEndsWithoutCompletion() {
    QFETCH(bool, threaded);
    QFETCH(bool, fromInsideAFrame);
    QFETCH(int, stopAt);
    Rig rig;
    rig.engine.SetThreaded(threaded);
    if (fromInsideAFrame) {
      rig.host.onProgress = [&] {
        if (rig.engine.Progress() == stopAt) rig.engine.StopTransition();
      };
    }
    rig.Start();
    if (!fromInsideAFrame) {
      QVERIFY(rig.host.RunUntil([&] { return rig.engine.Progress() >= stopAt; }));
      // Stopping from the main loop leaves no worker as soon as StopTransition returns.
      rig.engine.StopTransition();
      QVERIFY(!rig.engine.HasWorker());
    }
    QVERIFY(rig.host.RunUntil([&] { return rig.Idle(); }));
    QVERIFY(!rig.engine.Stopping());
    QCOMPARE(rig.host.completed, 0);
    QVERIFY(!rig.engine.OldImage());
    const int last = rig.engine.Progress();
    // The final progress is at least stopAt, and below 100 unless the stop came in the last frame.
    QVERIFY(last >= stopAt && (stopAt == 100 || last < 100));
    // Nothing more happens afterwards.
    rig.host.RunUntil([n = 0]() mutable { return ++n > 5; });
    QCOMPARE(rig.engine.Progress(), last);
    QCOMPARE(rig.host.completed, 0);
  }

  void errorInALoopStartedByManualOffEndsTheRun() {
    Rig rig;
    rig.engine.SetThreaded(false);
    rig.engine.SetManual(true);
    QVERIFY(rig.Start());
    rig.host.onProgress = [&] {
      // The throw comes from inside a frame. In loop mode the frames run within SetManual(false),
      // so the exception comes out of that call.
      if (rig.engine.Progress() >= 40) throw std::runtime_error("frame failed");
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, rig.engine.SetManual(false));
    QVERIFY(!rig.engine.Running());
    QVERIFY(!rig.engine.OldImage() && !rig.engine.NewImage());
    rig.host.onProgress = nullptr;
    QVERIFY(rig.Start());  // and it can start again
    QVERIFY(rig.host.RunUntil([&] { return rig.Idle(); }));
    QCOMPARE(rig.host.completed, 1);
  }

  void destructionEndsTheWorkerQuietly() {
    int completed = -1;
    {
      Rig rig;
      // The host is gone after this block, so its completion count is copied out at each progress
      // change.
      rig.host.onProgress = [&] { completed = rig.host.completed; };
      rig.Start();
      QVERIFY(rig.host.RunUntil([&] { return rig.engine.Progress() >= 20; }));
      // Destroying is set while the worker is still running, before the Rig destructor sets it
      // again.
      rig.host.destroying = true;
    }
    QCOMPARE(completed, 0);
  }

  void failedPreparationLeavesNothingRunning() {
    Rig rig;
    // An exception from the preparation callback reaches the caller of StartTransition.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, rig.engine.StartTransition(40, 30, [](Bitmap&, Bitmap&) {
      throw std::runtime_error("no picture");
    }));
    QVERIFY(!rig.engine.Running());
    QVERIFY(!rig.engine.OldImage() && !rig.engine.NewImage());
    QVERIFY(rig.Start());  // and it can start again
    QVERIFY(rig.host.RunUntil([&] { return rig.Idle(); }));
  }

  void stepIsKeptWithinRange() {
    Rig rig;
    // The step is kept between 1 and 100.
    rig.engine.SetStep(0);
    QCOMPARE(rig.engine.Step(), uint16_t{1});
    rig.engine.SetStep(250);
    QCOMPARE(rig.engine.Step(), uint16_t{100});
  }

  void styleZeroJumpsToTheEnd() {
    Rig rig;
    rig.engine.SetStyle(0);
    rig.Start();
    QVERIFY(rig.host.RunUntil([&] { return rig.Idle(); }));
    // Style 0 goes straight to 100 in a single progress change.
    QCOMPARE(rig.host.progressSeen, std::vector<int>{100});
    QCOMPARE(rig.engine.Screen(), rig.newPicture);
  }

  void clearScreenOnlyWhenIdle() {
    Rig rig;
    rig.engine.SetManual(true);
    rig.Start();
    rig.engine.SetProgress(50);
    // Clearing is refused during a run. It works once after a stop, and then returns false because
    // the screen is already empty.
    QVERIFY(!rig.engine.ClearScreen());
    rig.engine.StopTransition();
    QVERIFY(rig.engine.ClearScreen());
    QVERIFY(rig.engine.Screen().IsEmpty());
    QVERIFY(!rig.engine.ClearScreen());
  }
};

// QTEST_APPLESS_MAIN creates no application object; the fake host needs no widgets.
QTEST_APPLESS_MAIN(EngineTest)
#include "EngineTest.moc"
