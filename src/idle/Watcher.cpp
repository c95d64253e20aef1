/*
 * Runs the screen saver's state machine, driven by idle-source events, bus calls and the host's
 * reports. Count arms the IdleSource with the record's timeout and enters Counting; OnIdle then
 * either starts the saver through the host (Running) or, when something holds it off, enters
 * HeldOff. A saver's end leads back to Counting, or to Resting after kBriefRunsToRest brief runs
 * in a row; OnActive, SimulateActivity and the end of the last inhibition restart the count. Two
 * Timers run beside it: lockCheck_ polls logind after a lock request, and nothingLeft_ ends the
 * watch once no saver is named.
 */
#include "idle/Watcher.h"

namespace dorix::idle {

namespace {

const char* HoldName(Hold hold) {
  switch (hold) {
    case Hold::None:
      return "nothing";
    case Hold::Missing:
      return "the saver's file is missing";
    case Hold::Failed:
      return "the saver would not start";
    case Hold::XScreenSaver:
      return "the XScreenSaver daemon runs: it starts the saver";
    case Hold::Application:
      return "an application inhibits the screen saver";
    case Hold::Session:
      return "the session manager inhibits idleness";
  }
  return "";
}

}  // namespace

const char* StateName(WatchState state) {
  switch (state) {
    case WatchState::Off:
      return "off";
    case WatchState::Counting:
      return "counting";
    case WatchState::HeldOff:
      return "held off";
    case WatchState::Running:
      return "running";
    case WatchState::Resting:
      return "resting";
  }
  return "";
}

Watcher::Watcher(Timers& timers, WatcherHost& host) : timers_(timers), host_(host) {}

void Watcher::Enter(WatchState state) {
  // Only real changes are logged; entering the same state again says nothing.
  if (state == state_) return;
  state_ = state;
  host_.Say(WatcherHost::Note::Event, std::string("state ") + StateName(state));
}

void Watcher::Count() {
  hold_ = Hold::None;
  // Arming again restarts the full timeout even while already Counting, which is how events that
  // count as input reset the wait.
  source_->Arm(record_.TimeoutMs());
  Enter(WatchState::Counting);
}

void Watcher::Begin(IdleSource& source, const SaverRecord& record) {
  source_ = &source;
  record_ = record;
  if (record_.Enabled()) {
    Count();
  } else {
    source_->Disarm();
    // Enter would log nothing when the state is already Off, so the line is written here directly.
    host_.Say(WatcherHost::Note::Event, "state off");
  }
}

void Watcher::RecordChanged(const SaverRecord& record) {
  const SaverRecord old = record_;
  record_ = record;
  if (record == old) return;
  host_.Say(WatcherHost::Note::Event,
            "record: saver '" + record.saver + "', active " + (record.active ? "1" : "0") + ", timeout " +
                std::to_string(record.timeoutSeconds) + " s, secure " + (record.secure ? "1" : "0"));
  // A new saver name clears complainedAbout_, so that saver's own failure is reported once.
  const bool newSaver = record.saver != old.saver;
  if (newSaver) complainedAbout_.clear();
  // Any named saver, enabled or not, stops a pending nothing-left timer.
  if (!record.saver.empty()) nothingLeft_.Stop();
  switch (state_) {
    case WatchState::Off:
      // From Off, an enabled record starts counting, a record that dropped its saver starts the
      // nothing-left wait, and one that was already nameless does nothing.
      if (record_.Enabled())
        Count();
      else if (!old.saver.empty())
        WatchForNothingLeft();
      break;
    case WatchState::Counting:
    case WatchState::HeldOff:
    case WatchState::Resting:
      if (!record_.Enabled()) {
        source_->Disarm();
        Enter(WatchState::Off);
        // This returns at once when a saver is still named but inactive, so only a nameless record
        // can end the watch.
        WatchForNothingLeft();
      } else if (newSaver || record.timeoutSeconds != old.timeoutSeconds) {
        // A new saver deserves its chance; a new time counts from now.
        if (newSaver) briefRuns_ = 0;
        // While Resting, a changed timeout alone keeps the rest: 600 s changed to 300 s with the
        // same saver stays Resting until the user is back, while a new saver counts at once.
        if (state_ != WatchState::Resting || newSaver) Count();
      }
      break;
    case WatchState::Running:
      break;  // the running saver's end decides what follows
  }
}

Hold Watcher::WhatHolds() {
  // Checked in this order, so with an inhibition and the XScreenSaver daemon both present the hold
  // is Application and the source is disarmed.
  if (inhibitions_.Count() > 0) return Hold::Application;
  if (host_.XScreenSaverRuns()) return Hold::XScreenSaver;
  if (host_.SessionInhibited()) return Hold::Session;
  return Hold::None;
}

void Watcher::OnIdle() {
  // Idle reports in any other state are ignored.
  if (state_ != WatchState::Counting) return;
  host_.Say(WatcherHost::Note::Event, "idle");
  const Hold hold = WhatHolds();
  if (hold == Hold::None) {
    Start();
    return;
  }
  hold_ = hold;
  host_.Say(WatcherHost::Note::Event, std::string("held off: ") + HoldName(hold));
  // Only the inhibition's end can lift this hold, and it counts afresh: until then the
  // user's comings and goings need no watching (a film can be long).
  if (hold == Hold::Application) source_->Disarm();
  // For the other holds the source stays armed, so the user's return through OnActive takes
  // HeldOff back to Counting.
  Enter(WatchState::HeldOff);
}

void Watcher::Start() {
  const std::string path = record_.saver;
  const WatcherHost::LaunchResult result = host_.StartSaver(path);
  if (result.launch == WatcherHost::Launch::Started) {
    complainedAbout_.clear();
    // The source is disarmed for the run; the saver's end arms it again through Count or Resting.
    source_->Disarm();
    startedAt_ = timers_.NowMs();
    host_.Say(WatcherHost::Note::Event, "started " + path);
    Enter(WatchState::Running);
    host_.SaverActiveChanged(true);
    // Now, not at the show's end: the locker is ready under the show, and the desktop is
    // never seen unlocked between the two.
    if (record_.secure) {
      host_.Say(WatcherHost::Note::Event, "asking for the session's lock");
      lockCheck_.Stop();
      host_.LockSession();
    }
    return;
  }
  const bool missing = result.launch == WatcherHost::Launch::Missing;
  // One complaint per path: repeated failures of the same saver only log the hold, until a start
  // succeeds or the saver changes.
  if (complainedAbout_ != path) {
    complainedAbout_ = path;
    host_.Say(WatcherHost::Note::Error, missing
                                            ? "the screen saver " + path + " does not exist"
                                            : "cannot start the screen saver " + path + ": " + result.why);
  }
  // The source is still armed here, so the next OnActive counts again and the start is tried at
  // the next idle.
  hold_ = missing ? Hold::Missing : Hold::Failed;
  host_.Say(WatcherHost::Note::Event, std::string("held off: ") + HoldName(hold_));
  Enter(WatchState::HeldOff);
}

void Watcher::SaverEnded() {
  if (state_ != WatchState::Running) return;
  const uint64_t ran = timers_.NowMs() - startedAt_;
  // A run shorter than kBriefRunMs adds one to briefRuns_; a longer one resets it to 0.
  briefRuns_ = ran < kBriefRunMs ? briefRuns_ + 1 : 0;
  host_.Say(WatcherHost::Note::Event, "saver ended after " + std::to_string(ran) + " ms");
  host_.SaverActiveChanged(false);
  // The record was disabled while the saver ran: Off, and the nothing-left wait if the saver name
  // is gone.
  if (!record_.Enabled()) {
    Enter(WatchState::Off);
    WatchForNothingLeft();
  } else if (briefRuns_ >= kBriefRunsToRest) {
    host_.Say(WatcherHost::Note::Error, "the screen saver " + record_.saver + " ended within " +
                                            std::to_string(kBriefRunMs / 1000) + " s " +
                                            std::to_string(briefRuns_) +
                                            " times in a row: not started again before the user is back");
    // Armed with kRestingArmMs so the user's return is noticed; OnIdle ignores idle reports while
    // Resting.
    source_->Arm(kRestingArmMs);
    Enter(WatchState::Resting);
  } else {
    Count();
  }
}

void Watcher::SaverAdopted() {
  source_->Disarm();
  // It has run for a while already: its end is no brief run.
  const uint64_t now = timers_.NowMs();
  // startedAt_ is set kBriefRunMs in the past, or to 0 when the clock is smaller, so an end soon
  // after adoption is not counted as brief.
  startedAt_ = now > kBriefRunMs ? now - kBriefRunMs : 0;
  host_.Say(WatcherHost::Note::Event, "adopted the saver that runs");
  Enter(WatchState::Running);
  host_.SaverActiveChanged(true);
}

void Watcher::LockRequestEnded(const LockRequest& request) {
  // Kept for CheckLock, which builds the user's message from it later.
  lockRequest_ = request;
  lockCheck_.Stop();
  // A request that loginctl did not pass on is reported at once, with no hint to read.
  if (request.outcome != LockRequest::Outcome::Asked) {
    host_.TellUser(kNotLockedSummary, LockProblem(request, std::nullopt));
    return;
  }
  CheckLock(kLockChecks);
}

void Watcher::CheckLock(int checksLeft) {
  const std::optional<bool> locked = host_.SessionLocked();
  if (locked == true) {
    host_.Say(WatcherHost::Note::Event, "the session is locked");
    return;
  }
  // A hint known to be false is checked again every kLockCheckMs while checks are left: with 10
  // checks at 500 ms, the last comes 4.5 s after the first. An unreadable hint, or the last false
  // one, tells the user at once.
  if (locked && checksLeft > 1) {
    lockCheck_.Start(kLockCheckMs, [this, checksLeft] { CheckLock(checksLeft - 1); });
    return;
  }
  host_.TellUser(kNotLockedSummary, LockProblem(lockRequest_, locked));
}

void Watcher::WatchForNothingLeft() {
  // Nothing to do while a saver is named or running; the same test is made again when the timer
  // fires, as the record or the state may have changed during kNothingLeftMs.
  if (!record_.saver.empty() || state_ == WatchState::Running) return;
  nothingLeft_.Start(kNothingLeftMs, [this] {
    if (!record_.saver.empty() || state_ == WatchState::Running) return;
    host_.Say(WatcherHost::Note::Event, "no saver is named any more: nothing to watch");
    host_.NothingToWatch();
  });
}

void Watcher::OnActive() {
  // HeldOff returns to Counting without arming again; Resting resets the brief-run count and arms
  // the full timeout.
  if (state_ == WatchState::HeldOff) {
    host_.Say(WatcherHost::Note::Event, "active");
    hold_ = Hold::None;
    Enter(WatchState::Counting);  // the source counts on by itself
  } else if (state_ == WatchState::Resting) {
    host_.Say(WatcherHost::Note::Event, "active");
    briefRuns_ = 0;
    Count();
  }
}

void Watcher::OnSessionGone() {
  host_.SessionGone();
}

uint32_t Watcher::Inhibit(const std::string& owner, const std::string& application,
                          const std::string& reason) {
  const uint32_t cookie = inhibitions_.Add(owner, application, reason);
  // Add gives 0 when it refuses the owner; that 0 goes back to the service as the refusal.
  if (cookie == 0) {
    host_.Say(WatcherHost::Note::Event, "refused an inhibition of " + owner + ": it holds " +
                                            std::to_string(Inhibitions::kMaxPerCaller) + " already");
    return 0;
  }
  const Inhibitions::Entry& kept = *inhibitions_.Find(cookie);
  host_.Say(WatcherHost::Note::Event, "inhibited by " + kept.application + " (" + owner +
                                          "): " + kept.reason + ", cookie " + std::to_string(cookie));
  return cookie;
}

bool Watcher::UnInhibit(uint32_t cookie, const std::string& owner) {
  if (!inhibitions_.Remove(cookie, owner)) return false;
  host_.Say(WatcherHost::Note::Event, "uninhibited, cookie " + std::to_string(cookie));
  // Only the end of the last inhibition restarts the count; earlier ones leave the hold in place.
  if (inhibitions_.Count() == 0) HoldEnded();
  return true;
}

void Watcher::CallerGone(const std::string& owner) {
  const size_t gone = inhibitions_.RemoveOwner(owner);
  // A caller that held no inhibitions changes nothing.
  if (gone == 0) return;
  host_.Say(WatcherHost::Note::Event, owner + " left: " + std::to_string(gone) + " inhibitions end");
  if (inhibitions_.Count() == 0) HoldEnded();
}

// The end of the last inhibition counts as input: a video that ends does not leave a
// saver that comes on at once.
void Watcher::HoldEnded() {
  // In Running, Resting or Off the end of a hold changes nothing; in HeldOff, any hold ends with a
  // fresh count, not only Application.
  if (state_ == WatchState::Counting || state_ == WatchState::HeldOff) Count();
}

void Watcher::SessionHoldReleased() {
  // Only a HeldOff caused by the session manager is lifted here.
  if (state_ == WatchState::HeldOff && hold_ == Hold::Session) Count();
}

void Watcher::SimulateActivity() {
  // The source is told in every state; the brief-run count and the count itself reset only in the
  // three waiting states, not in Off or Running.
  source_->SimulateActivity();
  if (state_ == WatchState::Counting || state_ == WatchState::HeldOff || state_ == WatchState::Resting) {
    briefRuns_ = 0;
    Count();
  }
}

}  // namespace dorix::idle
