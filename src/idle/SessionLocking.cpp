/*
 * Turns the outcome of a lock request, together with logind's LockedHint, into the sentence the
 * user is shown, and turns the machine's lock facts into the reason a session cannot lock. Both
 * return an empty string when nothing is wrong.
 */
#include "idle/SessionLocking.h"

namespace dorix::idle {

std::string LockProblem(const LockRequest& request, std::optional<bool> lockedHint) {
  switch (request.outcome) {
    case LockRequest::Outcome::Missing:
      return "loginctl could not be run (" + request.why +
             "): without systemd's logind tools the screen saver cannot lock your session.";
    case LockRequest::Outcome::Failed:
      return "loginctl lock-session failed (exit status " + std::to_string(request.status) +
             "): logind does not run here, or knows no session of yours.";
    case LockRequest::Outcome::Asked:
      // Only an Asked request goes on to the hint: nullopt means the hint could not be read, true
      // means the session locked, false means nothing answered.
      break;
  }
  if (!lockedHint) return "logind took the request, but could not be asked whether the session locked.";
  if (*lockedHint) return {};
  return "logind asked the session to lock, but no screen locker answered. Install or turn on your "
         "desktop's screen locker (under sway, for example, swayidle with swaylock).";
}

std::string WhyCannotLock(const LockFacts& facts) {
  // A locking XScreenSaver daemon makes the logind checks moot; otherwise the first missing piece
  // is named, in the order tool, service, session.
  if (facts.xscreensaverLocks) return {};
  if (!facts.loginctl) return "This session cannot lock: loginctl (systemd's logind tools) is not installed.";
  if (!facts.logind) return "This session cannot lock: logind does not run on this machine.";
  if (!facts.session) return "This session cannot lock: logind knows no session of yours here.";
  return {};
}

}  // namespace dorix::idle
