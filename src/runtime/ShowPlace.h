#pragma once

#include "platform/WindowId.h"

namespace dorix {

// Where a show runs, as one value. Full screen (the saver, the builder's full-screen
// preview): a screen show on every screen, the saver marked running, the cursor
// hidden, the exit rules, the password and the grab in force. Hosted inside a window
// given to it (XScreenSaver's): one screen show filling that window, and the input
// left to the host, which decides when the show ends.
class ShowPlace {
 public:
  static constexpr ShowPlace FullScreen() { return ShowPlace(0); }
  static constexpr ShowPlace Hosted(WindowId host) { return ShowPlace(host); }
  // The place the command line asks for: hosted in host, full screen for 0.
  static constexpr ShowPlace For(WindowId host) { return ShowPlace(host); }

  constexpr bool IsHosted() const { return host_ != 0; }
  constexpr WindowId Host() const { return host_; }
  // One screen show per screen, borderless over each, out of the task bar.
  constexpr bool CoversScreens() const { return !IsHosted(); }
  // Mouse and keys are the show's: exit rules, password, grab, the saver flag and the
  // hidden cursor. A host keeps them for itself.
  constexpr bool TakesInput() const { return !IsHosted(); }

 private:
  explicit constexpr ShowPlace(WindowId host) : host_(host) {}
  WindowId host_;
};

}  // namespace dorix
