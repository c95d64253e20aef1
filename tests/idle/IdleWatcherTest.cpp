// The watcher's rules with the dummy idle source and a fake clock: when a saver
// starts, what holds it off, and what follows its end.
#include <QtTest>
#include <set>

#include "idle/DummyIdle.h"
#include "idle/FakeTimers.h"
#include "idle/SessionLocking.h"
#include "idle/Watcher.h"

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
  std::optional<bool> SessionLocked() override {
    ++lockChecks;
    if (lockedHints.empty()) return std::nullopt;
    const std::optional<bool> hint = lockedHints.front();
    if (lockedHints.size() > 1) lockedHints.erase(lockedHints.begin());
    return hint;
  }
  void TellUser(const std::string& summary, const std::string& body) override {
    told.push_back(summary + ": " + body);
  }
  void SaverActiveChanged(bool running) override { active.push_back(running); }
  void SessionGone() override { gone = true; }
  void NothingToWatch() override { ++nothingToWatch; }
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
  // logind's answers, one a check; the last one stays.
  std::vector<std::optional<bool>> lockedHints;
  int lockChecks = 0;
  std::vector<std::string> told;
  bool gone = false;
  int nothingToWatch = 0;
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

  // The user's return forgives the brief runs before it: three more are allowed before
  // the watcher rests again.
  void theUsersReturnForgivesEarlierBriefRuns() {
    Rig rig;
    for (int i = 0; i < 3; ++i) {
      rig.Seconds(5);
      rig.watcher.SaverEnded();
    }
    QCOMPARE(rig.watcher.State(), WatchState::Resting);
    rig.Seconds(1);
    rig.UserInput();
    for (int i = 1; i <= 3; ++i) {
      QCOMPARE(rig.watcher.State(), WatchState::Counting);
      rig.Seconds(5);
      QCOMPARE(rig.watcher.State(), WatchState::Running);
      rig.watcher.SaverEnded();
    }
    QCOMPARE(rig.watcher.State(), WatchState::Resting);
    QCOMPARE(rig.Starts(), size_t{6});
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

  // A time longer than the panel offers is its longest, counted in full: milliseconds
  // in 32 bits would wrap to under a second.
  void aVeryLongTimeIsNoShortOne() {
    Rig rig(Record(4294968));
    rig.Seconds(599939.999);
    QCOMPARE(rig.Starts(), size_t{0});
    rig.Seconds(0.001);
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

  // An inhibition that ends before the idle time is up counts as input: the saver does
  // not come on moments after a video ends, whichever way the inhibition ends.
  void anInhibitionEndingEarlyStartsTheCountAfresh_data() {
    QTest::addColumn<bool>("callerLeaves");
    QTest::newRow("handed back") << false;
    QTest::newRow("its caller left") << true;
  }
  void anInhibitionEndingEarlyStartsTheCountAfresh() {
    QFETCH(bool, callerLeaves);
    Rig rig(Record(10));
    rig.Seconds(2);
    const uint32_t cookie = rig.watcher.Inhibit(":1.7", "Videos", "Playing");
    rig.Seconds(7);
    QCOMPARE(rig.watcher.State(), WatchState::Counting);
    if (callerLeaves)
      rig.watcher.CallerGone(":1.7");
    else
      QVERIFY(rig.watcher.UnInhibit(cookie, ":1.7"));
    rig.Seconds(9.9);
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

  // The lock is asked for as the show starts, so that the locker is ready under it.
  void aSecureSaverAsksForTheLockAsItStarts_data() {
    QTest::addColumn<bool>("secure");
    QTest::newRow("secure") << true;
    QTest::newRow("not secure") << false;
  }
  void aSecureSaverAsksForTheLockAsItStarts() {
    QFETCH(bool, secure);
    Rig rig(Record(5, secure));
    rig.Seconds(4.9);
    QCOMPARE(rig.host.locks, 0);
    rig.Seconds(0.1);
    QCOMPARE(rig.host.locks, secure ? 1 : 0);
    rig.Seconds(30);
    rig.watcher.SaverEnded();
    QCOMPARE(rig.host.locks, secure ? 1 : 0);
  }

  // What the user hears after the request, from what the session answered: loginctl's
  // run, then logind's LockedHint at each check (the last answer stays).
  void theUserHearsOfALockThatDidNotHappen_data() {
    using O = LockRequest::Outcome;
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<int>>("hints");  // -1: logind cannot be asked; 0, 1: LockedHint
    QTest::addColumn<int>("checks");
    QTest::addColumn<QString>("told");  // what the message holds; empty: nothing said
    QTest::newRow("locked at once") << int(O::Asked) << 0 << QList<int>{1} << 1 << "";
    QTest::newRow("locked after a while") << int(O::Asked) << 0 << QList<int>{0, 0, 0, 1} << 4 << "";
    QTest::newRow("no locker answers")
        << int(O::Asked) << 0 << QList<int>{0} << kLockChecks << "no screen locker answered";
    QTest::newRow("logind cannot be asked")
        << int(O::Asked) << 0 << QList<int>{-1} << 1 << "could not be asked whether the session locked";
    QTest::newRow("loginctl missing") << int(O::Missing) << 0 << QList<int>{1} << 0
                                      << "loginctl could not be run (No such file or directory)";
    QTest::newRow("lock-session failed")
        << int(O::Failed) << 1 << QList<int>{1} << 0 << "loginctl lock-session failed (exit status 1)";
  }
  void theUserHearsOfALockThatDidNotHappen() {
    QFETCH(int, outcome);
    QFETCH(int, status);
    QFETCH(QList<int>, hints);
    QFETCH(int, checks);
    QFETCH(QString, told);
    Rig rig(Record(5, true));
    for (const int h : hints)
      rig.host.lockedHints.push_back(h < 0 ? std::nullopt : std::optional<bool>(h == 1));
    rig.Seconds(5);
    QCOMPARE(rig.host.locks, 1);
    LockRequest request;
    request.outcome = static_cast<LockRequest::Outcome>(outcome);
    request.status = status;
    request.why = "No such file or directory";
    rig.watcher.LockRequestEnded(request);
    rig.Seconds(60);
    QCOMPARE(rig.host.lockChecks, checks);
    if (told.isEmpty()) {
      QVERIFY(rig.host.told.empty());
      return;
    }
    QCOMPARE(rig.host.told.size(), size_t{1});
    const QString said = QString::fromStdString(rig.host.told[0]);
    QVERIFY2(said.startsWith(QString(kNotLockedSummary) + ": ") && said.contains(told), qPrintable(said));
  }

  // The panel's word beside "Password protected", from what the machine offers.
  void whyASessionCannotLock_data() {
    QTest::addColumn<bool>("xscreensaver");
    QTest::addColumn<bool>("loginctl");
    QTest::addColumn<bool>("logind");
    QTest::addColumn<bool>("session");
    QTest::addColumn<QString>("why");
    QTest::newRow("logind and a session") << false << true << true << true << "";
    QTest::newRow("XScreenSaver locks") << true << false << false << false << "";
    QTest::newRow("no loginctl") << false << false << true << true << "loginctl";
    QTest::newRow("no logind") << false << true << false << false << "logind does not run";
    QTest::newRow("no session") << false << true << true << false << "no session of yours";
  }
  void whyASessionCannotLock() {
    QFETCH(bool, xscreensaver);
    QFETCH(bool, loginctl);
    QFETCH(bool, logind);
    QFETCH(bool, session);
    QFETCH(QString, why);
    const QString said = QString::fromStdString(WhyCannotLock({xscreensaver, loginctl, logind, session}));
    if (why.isEmpty())
      QVERIFY(said.isEmpty());
    else
      QVERIFY2(said.startsWith("This session cannot lock: ") && said.contains(why), qPrintable(said));
  }

  // A saver that an earlier watcher left running is this one's: nothing starts over it,
  // and its end counts the idle time afresh, as any saver's.
  void anAdoptedSaverIsTheRunningOne() {
    Rig rig;
    rig.watcher.SaverAdopted();
    QCOMPARE(rig.watcher.State(), WatchState::Running);
    QCOMPARE(rig.host.active, std::vector<bool>{true});
    rig.Seconds(3600);
    QCOMPARE(rig.Starts(), size_t{0});
    rig.Seconds(0.5);
    rig.watcher.SaverEnded();  // at once, but it had run before: no brief run
    QCOMPARE(rig.watcher.State(), WatchState::Counting);
    rig.Seconds(5);
    QCOMPARE(rig.Starts(), size_t{1});
  }

  // The record that named a saver names none for a while: the last saver went, and the
  // watcher ends; a moment without one (an editor writing the file anew) is no end.
  void theLastSaverGoneEndsTheWatcher() {
    Rig rig;
    SaverRecord none = Record();
    none.saver.clear();
    rig.watcher.RecordChanged(none);
    rig.Seconds(1);
    rig.watcher.RecordChanged(Record());
    rig.Seconds(10);
    QCOMPARE(rig.host.nothingToWatch, 0);
    QCOMPARE(rig.watcher.State(), WatchState::Running);

    // While a saver runs, its end comes first.
    rig.watcher.RecordChanged(none);
    rig.Seconds(10);
    QCOMPARE(rig.host.nothingToWatch, 0);
    rig.watcher.SaverEnded();
    rig.Seconds(Watcher::kNothingLeftMs / 1000.0 - 0.001);
    QCOMPARE(rig.host.nothingToWatch, 0);
    rig.Seconds(0.001);
    QCOMPARE(rig.host.nothingToWatch, 1);

    // Turned off with the saver still named: the watcher stays for it.
    Rig off;
    SaverRecord inactive = Record();
    inactive.active = false;
    off.watcher.RecordChanged(inactive);
    off.Seconds(3600);
    QCOMPARE(off.host.nothingToWatch, 0);
    // Begun without a saver (started by hand): it waits for one.
    Rig waiting(none);
    waiting.Seconds(3600);
    QCOMPARE(waiting.host.nothingToWatch, 0);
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

  // Any program on the session bus may call: what one caller holds is bounded, in
  // inhibitions and in the text kept of each, and the others are not refused for it.
  void whatOneCallerHoldsIsBounded() {
    Rig rig;
    std::vector<uint32_t> cookies;
    for (size_t i = 0; i < Inhibitions::kMaxPerCaller; ++i) {
      cookies.push_back(rig.watcher.Inhibit(":1.7", "Videos", "Playing"));
      QVERIFY(cookies.back() != 0);
    }
    QCOMPARE(rig.watcher.Inhibit(":1.7", "Videos", "One more"), 0u);
    QCOMPARE(rig.watcher.Holds().CountOf(":1.7"), Inhibitions::kMaxPerCaller);
    QVERIFY(rig.watcher.Inhibit(":1.8", "Slides", "Presenting") != 0);
    // One handed back makes room for one.
    QVERIFY(rig.watcher.UnInhibit(cookies[7], ":1.7"));
    QVERIFY(!rig.watcher.Holds().Find(cookies[7]));
    QVERIFY(rig.watcher.Inhibit(":1.7", "Videos", "Again") != 0);
    QCOMPARE(rig.watcher.Inhibit(":1.7", "Videos", "One more"), 0u);

    // 25 MB of name and reason: the first bytes of each, cut between two characters.
    std::string accents = "a";
    for (int i = 0; i < 200; ++i) accents += "\u00e9";
    const uint32_t big = rig.watcher.Inhibit(":1.9", std::string(25 << 20, 'x'), accents);
    const Inhibitions::Entry* kept = rig.watcher.Holds().Find(big);
    QVERIFY(kept);
    QCOMPARE(kept->application, std::string(Inhibitions::kMaxText, 'x'));
    QCOMPARE(kept->reason, accents.substr(0, Inhibitions::kMaxText - 1));
    QCOMPARE(kept->owner, std::string(":1.9"));
  }
};

QTEST_APPLESS_MAIN(IdleWatcherTest)
#include "IdleWatcherTest.moc"
