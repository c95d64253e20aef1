#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "idle/IdleSource.h"
#include "idle/Inhibitions.h"
#include "idle/SaverRecord.h"
#include "idle/SessionLocking.h"
#include "idle/Timers.h"

namespace dorix::idle {

// What the rules ask of the session around them. The real one starts processes and
// talks to the desktop; the tests' one records.
class WatcherHost {
 public:
  enum class Launch { Started, Missing, Failed };
  struct LaunchResult {
    Launch launch;
    std::string why;  // for Failed
  };
  enum class Note { Error, Event };

  virtual ~WatcherHost() = default;
  // Starts the saver with /s; the host calls Watcher::SaverEnded when it ends.
  virtual LaunchResult StartSaver(const std::string& path) = 0;
  virtual bool XScreenSaverRuns() = 0;
  // The desktop's session manager holds idleness off (GNOME's IsInhibited(8)).
  virtual bool SessionInhibited() = 0;
  // Asks logind to lock the session (loginctl lock-session); the host calls
  // Watcher::LockRequestEnded with how it went.
  virtual void LockSession() = 0;
  // logind's LockedHint for the session; nullopt when logind cannot be asked.
  virtual std::optional<bool> SessionLocked() = 0;
  // Something the user must hear of even where nobody reads the watcher's output: a
  // notification on the desktop where a notification server runs.
  virtual void TellUser(const std::string& summary, const std::string& body) = 0;
  virtual void SaverActiveChanged(bool running) = 0;
  virtual void SessionGone() = 0;
  // The record names no saver any more (the last one was uninstalled, or "(None)"
  // chosen): nothing is left to watch, and whoever makes a saver active starts a watcher.
  virtual void NothingToWatch() = 0;
  // Errors are one line each on standard error; events only when asked for.
  virtual void Say(Note note, const std::string& text) = 0;
};

// The states of the watcher. The idle source is armed in Counting, HeldOff and
// Resting (except while an application's inhibition holds it off), and disarmed in
// Off and Running.
enum class WatchState {
  Off,       // no saver to start: none active, or ScreenSaveActive=0
  Counting,  // the idle time runs
  HeldOff,   // the idle time passed, but something holds the saver off until the user
             // is back (or the hold ends, which starts the idle time afresh)
  Running,   // our saver runs: never a second one
  Resting,   // the saver ended at once too often: nothing starts before the user is back
};
const char* StateName(WatchState state);

// Why a saver was not started when the idle time passed.
enum class Hold { None, Missing, Failed, XScreenSaver, Application, Session };

// The rules of the idle watcher, without a toolkit or a loop of its own: after the
// record's timeout without input the active saver starts, never a second one while
// one runs; after it ends the idle time starts afresh; a saver that ends within 2 s
// of starting three times in a row is not started again until the user has been
// active; applications' inhibitions, the session manager's and a running XScreenSaver
// daemon hold it off; a secure saver asks for the session's lock as it starts, and the
// user hears of a lock that did not happen; a record that has named a saver and names
// none any more for kNothingLeftMs ends the watcher.
class Watcher : public IdleSink {
 public:
  static constexpr uint64_t kBriefRunMs = 2000;
  static constexpr int kBriefRunsToRest = 3;
  // While resting, the source is armed this short, so that the next input after a
  // second's quiet counts as the user's return.
  static constexpr uint32_t kRestingArmMs = 1000;
  // An editor that writes system.INI anew leaves it empty for a moment: only a record
  // that stays without a saver this long is the last saver gone.
  static constexpr uint32_t kNothingLeftMs = 2000;

  Watcher(Timers& timers, WatcherHost& host);
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  void Begin(IdleSource& source, const SaverRecord& record);
  void RecordChanged(const SaverRecord& record);
  void SaverEnded();
  // A saver of ours that an earlier watcher of this session started (and was killed
  // outright) still runs: it is taken as the running saver, and its end is awaited.
  void SaverAdopted();
  void LockRequestEnded(const LockRequest& request);

  // org.freedesktop.ScreenSaver's requests; owner is the caller's unique bus name.
  // Inhibit gives 0 when the caller may hold no more (Inhibitions::kMaxPerCaller).
  uint32_t Inhibit(const std::string& owner, const std::string& application, const std::string& reason);
  bool UnInhibit(uint32_t cookie, const std::string& owner);
  void CallerGone(const std::string& owner);
  void SimulateActivity();
  bool SaverRunning() const { return state_ == WatchState::Running; }

  // The session manager dropped an inhibitor: a hold of its may have ended.
  void SessionHoldReleased();

  WatchState State() const { return state_; }
  Hold LastHold() const { return hold_; }
  const SaverRecord& Record() const { return record_; }
  const Inhibitions& Holds() const { return inhibitions_; }

  void OnIdle() override;
  void OnActive() override;
  void OnSessionGone() override;

 private:
  void Enter(WatchState state);
  void Count();  // arm for the record's timeout and count
  Hold WhatHolds();
  void Start();
  void HoldEnded();
  void CheckLock(int checksLeft);
  void WatchForNothingLeft();

  Timers& timers_;
  WatcherHost& host_;
  IdleSource* source_ = nullptr;
  SaverRecord record_;
  WatchState state_ = WatchState::Off;
  Hold hold_ = Hold::None;
  Inhibitions inhibitions_;
  uint64_t startedAt_ = 0;
  int briefRuns_ = 0;
  std::string complainedAbout_;  // the saver file we said was missing or would not start
  LockRequest lockRequest_;
  Timer lockCheck_{timers_};
  Timer nothingLeft_{timers_};
};

}  // namespace dorix::idle
