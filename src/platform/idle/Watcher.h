#pragma once

#include <cstdint>
#include <string>

#include "platform/idle/IdleSource.h"
#include "platform/idle/Inhibitions.h"
#include "platform/idle/SaverRecord.h"

namespace dorix::idle {

class Timers;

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
  virtual void LockSession() = 0;
  virtual void SaverActiveChanged(bool running) = 0;
  virtual void SessionGone() = 0;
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
// daemon hold it off; a secure saver's end locks the session.
class Watcher : public IdleSink {
 public:
  static constexpr uint64_t kBriefRunMs = 2000;
  static constexpr int kBriefRunsToRest = 3;
  // While resting, the source is armed this short, so that the next input after a
  // second's quiet counts as the user's return.
  static constexpr uint32_t kRestingArmMs = 1000;

  Watcher(Timers& timers, WatcherHost& host);
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  void Begin(IdleSource& source, const SaverRecord& record);
  void RecordChanged(const SaverRecord& record);
  void SaverEnded();

  // org.freedesktop.ScreenSaver's requests; owner is the caller's unique bus name.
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
};

}  // namespace dorix::idle
