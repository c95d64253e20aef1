// The watcher's rules with the dummy idle source and a fake clock: when a saver
// starts, what holds it off, and what follows its end.
#include <QtTest>
#include <set>

#include "idle/FakeTimers.h"
#include "platform/idle/DummyIdle.h"
#include "platform/idle/Watcher.h"

using namespace dorix::idle;
using dorix::test::FakeTimers;

namespace {

const char kSaver[] = "/home/u/.local/lib/dorixsaver/MyShow.scr";

// Records what the rules ask of the session, and answers as the test sets it.
class Host : public WatcherHost {
 public:
  LaunchResult StartSaver(const std::string& path) override {
    started.push_back(path);
    return {launch, "Permission denied"};
  }
  bool XScreenSaverRuns() override { return xscreensaver; }
  bool SessionInhibited() override { return sessionInhibited; }
  void LockSession() override { ++locks; }
  void SaverActiveChanged(bool running) override { active.push_back(running); }
  void SessionGone() override { gone = true; }
  void Say(Note note, const std::string& text) override {
    if (note == Note::Error) errors.push_back(text);
  }

  Launch launch = Launch::Started;
  bool xscreensaver = false;
  bool sessionInhibited = false;
  std::vector<std::string> started;
  std::vector<bool> active;
  std::vector<std::string> errors;
  int locks = 0;
  bool gone = false;
};

SaverRecord Record(uint32_t timeout = 5, bool secure = false) {
  SaverRecord r;
  r.saver = kSaver;
  r.timeoutSeconds = timeout;
  r.secure = secure;
  return r;
}

// One watcher on the dummy source; the user "touches a key" through SimulateActivity
// of the source itself, which is what input is to the dummy.
struct Rig {
  FakeTimers clock;
  Host host;
  Watcher watcher{clock, host};
  std::unique_ptr<IdleSource> source;

  explicit Rig(const SaverRecord& record = Record()) {
    IdleEnvironment env;
    env.timers = &clock;
    source = OpenDummyIdle(env, watcher, nullptr);
    watcher.Begin(*source, record);
  }
  void Seconds(double s) { clock.Advance(static_cast<uint64_t>(s * 1000)); }
  void UserInput() { source->SimulateActivity(); }
  size_t Starts() const { return host.started.size(); }
};

}  // namespace

class IdleWatcherTest : public QObject {
  Q_OBJECT

 private slots:
  void startsTheSaverAfterTheTimeoutOnly() {
    Rig rig(Record(7));
    rig.Seconds(6.999);
    QCOMPARE(rig.Starts(), size_t{0});
    QCOMPARE(rig.watcher.State(), WatchState::Counting);
    rig.Seconds(0.001);
    QCOMPARE(rig.Starts(), size_t{1});
    QCOMPARE(rig.host.started[0], std::string(kSaver));
    QCOMPARE(rig.watcher.State(), WatchState::Running);
    QVERIFY(rig.watcher.SaverRunning());
    QCOMPARE(rig.host.active, std::vector<bool>{true});
  }

  void inputStartsTheIdleTimeAfresh() {
    Rig rig;
    rig.Seconds(4);
    rig.UserInput();
    rig.Seconds(4.9);
    QCOMPARE(rig.Starts(), size_t{0});
    rig.Seconds(0.1);
    QCOMPARE(rig.Starts(), size_t{1});
  }

  void neverASecondSaverWhileOneRuns() {
    Rig rig;
    rig.Seconds(5);
    rig.Seconds(3600);
    rig.watcher.OnIdle();  // a late report from any source changes nothing
    QCOMPARE(rig.Starts(), size_t{1});
  }

  void theIdleTimeStartsAfreshWhenTheSaverEnds() {
    Rig rig;
    rig.Seconds(5);
    rig.Seconds(60);
    rig.watcher.SaverEnded();
    QCOMPARE(rig.host.active, (std::vector<bool>{true, false}));
    QCOMPARE(rig.watcher.State(), WatchState::Counting);
    rig.Seconds(4.9);
    QCOMPARE(rig.Starts(), size_t{1});
    rig.Seconds(0.1);
    QCOMPARE(rig.Starts(), size_t{2});
  }

  // Each row: how long each run lasted, in ms; whether the watcher rests after them.
  void crashLoopGuard_data() {
    QTest::addColumn<QList<int>>("runs");
    QTest::addColumn<bool>("rests");
    QTest::newRow("three brief runs") << QList<int>{100, 1999, 0} << true;
    QTest::newRow("two brief runs") << QList<int>{100, 100} << false;
    QTest::newRow("a long run between") << QList<int>{100, 100, 2000, 100, 100} << false;
    QTest::newRow("three brief after a long one") << QList<int>{5000, 100, 100, 100} << true;
  }
  void crashLoopGuard() {
    QFETCH(QList<int>, runs);
    QFETCH(bool, rests);
    Rig rig;
    for (const int ms : runs) {
      QCOMPARE(rig.watcher.State(), WatchState::Counting);
      rig.Seconds(5);
      QCOMPARE(rig.watcher.State(), WatchState::Running);
      rig.clock.Advance(ms);
      rig.watcher.SaverEnded();
    }
    const size_t starts = rig.Starts();
    rig.Seconds(3600);
    if (!rests) {
      QVERIFY(rig.Starts() > starts);
      return;
    }
    QCOMPARE(rig.watcher.State(), WatchState::Resting);
    QCOMPARE(rig.Starts(), starts);
    QCOMPARE(rig.host.errors.size(), size_t{1});
    QVERIFY(rig.host.errors[0].find("not started again") != std::string::npos);
    // The user is back: the saver gets its chance again, after a full idle time.
    rig.UserInput();
    QCOMPARE(rig.watcher.State(), WatchState::Counting);
    rig.Seconds(4.9);
    QCOMPARE(rig.Starts(), starts);
    rig.Seconds(0.1);
    QCOMPARE(rig.Starts(), starts + 1);
  }

  // Input within the first moments after the third brief run still counts as the
  // user's return once a second of quiet has passed.
  void restingEndsAtTheFirstInputAfterAQuietSecond() {
    Rig rig;
    for (int i = 0; i < 3; ++i) {
      rig.Seconds(5);
      rig.watcher.SaverEnded();
    }
    QCOMPARE(rig.watcher.State(), WatchState::Resting);
    rig.Seconds(1);
    rig.UserInput();
    QCOMPARE(rig.watcher.State(), WatchState::Counting);
  }

  void nothingStartsWithoutAnActiveSaver_data() {
    QTest::addColumn<QString>("saver");
    QTest::addColumn<bool>("active");
    QTest::newRow("no saver") << "" << true;
    QTest::newRow("ScreenSaveActive=0") << kSaver << false;
  }
  void nothingStartsWithoutAnActiveSaver() {
    QFETCH(QString, saver);
    QFETCH(bool, active);
    SaverRecord off = Record();
    off.saver = saver.toStdString();
    off.active = active;
    Rig rig(off);
    rig.Seconds(3600);
    QCOMPARE(rig.Starts(), size_t{0});
    QCOMPARE(rig.watcher.State(), WatchState::Off);
    // Made active later: the idle time counts from then.
    rig.watcher.RecordChanged(Record());
    rig.Seconds(4.9);
    QCOMPARE(rig.Starts(), size_t{0});
    rig.Seconds(0.1);
    QCOMPARE(rig.Starts(), size_t{1});
  }

  void recordChangesTakeEffectAtOnce() {
    Rig rig(Record(600));
    rig.Seconds(100);
    rig.watcher.RecordChanged(Record(10));  // the new time counts from the change
    rig.Seconds(9.9);
    QCOMPARE(rig.Starts(), size_t{0});
    rig.Seconds(0.1);
    QCOMPARE(rig.Starts(), size_t{1});
    rig.watcher.SaverEnded();

    SaverRecord inactive = Record(10);
    inactive.active = false;
    rig.watcher.RecordChanged(inactive);
    QCOMPARE(rig.watcher.State(), WatchState::Off);
    rig.Seconds(3600);
    QCOMPARE(rig.Starts(), size_t{1});
  }

  // A saver made inactive while it runs is not followed by another.
  void aSaverTurnedOffWhileRunningIsTheLast() {
    Rig rig;
    rig.Seconds(5);
    SaverRecord none = Record();
    none.saver.clear();
    rig.watcher.RecordChanged(none);
    QCOMPARE(rig.watcher.State(), WatchState::Running);
    rig.watcher.SaverEnded();
    QCOMPARE(rig.watcher.State(), WatchState::Off);
    rig.Seconds(3600);
    QCOMPARE(rig.Starts(), size_t{1});
  }

  void aMissingSaverIsOneLine_data() {
    QTest::addColumn<int>("launch");
    QTest::addColumn<QString>("line");
    QTest::newRow("missing") << int(WatcherHost::Launch::Missing)
                             << QString("the screen saver %1 does not exist").arg(kSaver);
    QTest::newRow("not executable")
        << int(WatcherHost::Launch::Failed)
        << QString("cannot start the screen saver %1: Permission denied").arg(kSaver);
  }
  void aMissingSaverIsOneLine() {
    QFETCH(int, launch);
    QFETCH(QString, line);
    Rig rig;
    rig.host.launch = static_cast<WatcherHost::Launch>(launch);
    for (int i = 0; i < 3; ++i) {
      rig.Seconds(5);
      QCOMPARE(rig.watcher.State(), WatchState::HeldOff);
      rig.UserInput();
    }
    QCOMPARE(rig.host.errors, std::vector<std::string>{line.toStdString()});
    QVERIFY(rig.host.active.empty());
    // Once it is there, the next idle time starts it.
    rig.host.launch = WatcherHost::Launch::Started;
    rig.Seconds(5);
    QCOMPARE(rig.watcher.State(), WatchState::Running);
  }

  void applicationsHoldTheSaverOff() {
    Rig rig;
    const uint32_t cookie = rig.watcher.Inhibit(":1.7", "Videos", "Playing");
    QVERIFY(cookie != 0);
    rig.Seconds(3600);
    QCOMPARE(rig.Starts(), size_t{0});
    QCOMPARE(rig.watcher.State(), WatchState::HeldOff);
    QCOMPARE(rig.watcher.LastHold(), Hold::Application);
    // Until the hold ends, nothing watches the user's comings and goings.
    rig.UserInput();
    QCOMPARE(rig.watcher.State(), WatchState::HeldOff);
    QVERIFY(!rig.watcher.UnInhibit(cookie, ":1.8"));  // only its owner hands it back
    QVERIFY(!rig.watcher.UnInhibit(cookie + 1, ":1.7"));
    QVERIFY(rig.watcher.UnInhibit(cookie, ":1.7"));
    // The end of the hold counts as input.
    rig.Seconds(4.9);
    QCOMPARE(rig.Starts(), size_t{0});
    rig.Seconds(0.1);
    QCOMPARE(rig.Starts(), size_t{1});
  }

  void inhibitionsEndWithTheirCallersConnection() {
    Rig rig;
    rig.watcher.Inhibit(":1.7", "Videos", "Playing");
    rig.watcher.Inhibit(":1.7", "Videos", "Second window");
    rig.watcher.Inhibit(":1.9", "Slides", "Presenting");
    rig.Seconds(10);
    rig.watcher.CallerGone(":1.7");
    rig.Seconds(10);
    QCOMPARE(rig.Starts(), size_t{0});
    rig.watcher.CallerGone(":1.9");
    QCOMPARE(rig.watcher.Holds().Count(), size_t{0});
    rig.Seconds(5);
    QCOMPARE(rig.Starts(), size_t{1});
  }

  void xscreensaverAndTheSessionManagerHoldItOff() {
    Rig rig;
    rig.host.xscreensaver = true;
    rig.Seconds(5);
    QCOMPARE(rig.watcher.State(), WatchState::HeldOff);
    QCOMPARE(rig.watcher.LastHold(), Hold::XScreenSaver);
    rig.host.xscreensaver = false;
    rig.host.sessionInhibited = true;
    rig.UserInput();
    rig.Seconds(5);
    QCOMPARE(rig.watcher.LastHold(), Hold::Session);
    rig.watcher.SessionHoldReleased();  // counts afresh and asks again
    rig.host.sessionInhibited = false;
    rig.Seconds(4.9);
    QCOMPARE(rig.Starts(), size_t{0});
    rig.Seconds(0.1);
    QCOMPARE(rig.Starts(), size_t{1});
  }

  void aSecureSaverLocksTheSessionWhenItEnds_data() {
    QTest::addColumn<bool>("secure");
    QTest::newRow("secure") << true;
    QTest::newRow("not secure") << false;
  }
  void aSecureSaverLocksTheSessionWhenItEnds() {
    QFETCH(bool, secure);
    Rig rig(Record(5, secure));
    rig.Seconds(5);
    QCOMPARE(rig.host.locks, 0);
    rig.Seconds(30);
    rig.watcher.SaverEnded();
    QCOMPARE(rig.host.locks, secure ? 1 : 0);
  }

  void simulatedActivityPutsTheSaverOff() {
    Rig rig;
    rig.Seconds(4);
    rig.watcher.SimulateActivity();
    rig.Seconds(4);
    QCOMPARE(rig.Starts(), size_t{0});
    rig.Seconds(1);
    QCOMPARE(rig.Starts(), size_t{1});
    // A running saver is not ended by it.
    rig.watcher.SimulateActivity();
    QVERIFY(rig.watcher.SaverRunning());
  }

  void theSessionsEndReachesTheHost() {
    Rig rig;
    rig.watcher.OnSessionGone();
    QVERIFY(rig.host.gone);
  }

  void inhibitionCookiesAreUniqueAndNeverZero() {
    Inhibitions holds;
    std::set<uint32_t> cookies;
    for (int i = 0; i < 100; ++i) cookies.insert(holds.Add(":1." + std::to_string(i % 3), "app", "why"));
    QCOMPARE(cookies.size(), size_t{100});
    QVERIFY(cookies.count(0) == 0);
    QCOMPARE(holds.RemoveOwner(":1.0"), size_t{34});
    QVERIFY(!holds.HasOwner(":1.0"));
    QVERIFY(holds.HasOwner(":1.1"));
  }
};

QTEST_APPLESS_MAIN(IdleWatcherTest)
#include "IdleWatcherTest.moc"
