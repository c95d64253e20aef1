#pragma once

#include <optional>
#include <string>

namespace dorix::idle {

// "Password protected" (ScreenSaverIsSecure=1) asks logind to lock the session when the
// show starts (loginctl lock-session), so that the desktop's own locker is ready under
// the show when the user comes back. A request that logind took is no lock yet: only a
// locker that answered sets the session's LockedHint. These are the decisions about
// what the user is told, from what the session answered, without asking it.

// How the request went.
struct LockRequest {
  enum class Outcome {
    Asked,    // loginctl ended with 0: logind passed it on to the session's locker
    Missing,  // loginctl could not be run
    Failed,   // loginctl ended with an error (no logind, no session of ours, ...)
  };
  Outcome outcome = Outcome::Asked;
  int status = 0;   // Failed: loginctl's exit status
  std::string why;  // Missing: the system's error
};

// After a request logind took, its LockedHint is asked every kLockCheckMs until it says
// locked, kLockChecks times at most.
inline constexpr unsigned kLockCheckMs = 500;
inline constexpr int kLockChecks = 10;

// What the user is told once the answers are in: empty when the session locked.
// lockedHint: logind's LockedHint at the last check; nullopt when it could not be read.
std::string LockProblem(const LockRequest& request, std::optional<bool> lockedHint);
inline constexpr char kNotLockedSummary[] = "Your session was not locked";

// Whether this session can lock at all, as the Screen Saver panel tells it beside
// "Password protected", from what the machine and the session offer.
struct LockFacts {
  bool xscreensaverLocks = false;  // the XScreenSaver daemon runs here and is the user's saver: it locks
  bool loginctl = false;           // loginctl is installed (in PATH)
  bool logind = false;             // logind answers on the system bus
  bool session = false;            // logind knows a session of the user's here
};
// Empty when it can; else one sentence that says why not.
std::string WhyCannotLock(const LockFacts& facts);

}  // namespace dorix::idle
