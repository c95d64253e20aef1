#pragma once

// The choices a slide show makes, free of any window: which picture comes next,
// which effect brings it in, how fast, and what its caption says.

#include <optional>
#include <string>
#include <vector>

#include "base/Random.h"
#include "runtime/Settings.h"

namespace dorix {

// How a driver runs its show: the show itself; compact, as the small previews run it,
// without caption or music; or the compact demonstration of one effect, which
// alternates the two demonstration pictures and brings each in with demoEffect.
struct ShowMode {
  enum class Kind { Show, Compact, Demo };

  Kind kind = Kind::Show;
  int demoEffect = 1;

  static constexpr ShowMode Show() { return {Kind::Show}; }
  static constexpr ShowMode Compact() { return {Kind::Compact}; }
  static constexpr ShowMode Demo(int effect) { return {Kind::Demo, effect}; }
  constexpr bool IsCompact() const { return kind != Kind::Show; }
  constexpr bool IsDemo() const { return kind == Kind::Demo; }
};

// True when no two entries differ (also for one entry or none).
bool AllPicturesSame(const std::vector<std::string>& list);

struct PictureCursor {
  std::string CurrentPicture;
  int PictureIndex = -1;
};

// Moves the cursor to the next picture of list: the first one when all are the same,
// a random one other than the current when shuffling, else the next in order with
// wrap-around. An empty list changes nothing.
void ChooseNextPicture(const std::vector<std::string>& list, bool randomImage, PictureCursor& cursor,
                       Random& random);

// The demonstration picture that follows current: "t1.jpg", or "t2.jpg" after it.
std::string DemoCandidate(const std::string& currentPicture);

// Where a demonstration picture of that name lies: as given (relative to the current
// folder), else beside the executable, else in the installation's sample/ folder; the
// two folders of ours are searched ignoring case, as for every file the program itself
// names. Empty when there is none.
std::string FindDemoPicture(const SaverContext& context, const std::string& name);

// A random effect of 1..127 that is enabled; 0 when none of them is.
int ChooseEffect(const TransitionSet& enabled, Random& random);

struct SpeedPreset {
  int Step;
  int Delay;
};
// The frame step and delay of a speed class 1..5; nothing for any other value.
std::optional<SpeedPreset> SpeedFor(int effectSpeed);

// The slide timer's interval in milliseconds for ImageInterval seconds: a hand-written
// value too large for the timer is kept at the longest it can wait, and a negative one
// counts as 0 (no slide follows the first).
int SlideIntervalMs(int32_t imageInterval);

// The caption of picture by the caption options (empty when they give no text).
std::string BuildCaptionText(const TSaverSetting& setting, const std::string& picture);
// Why a show of these settings can only stay black, for a line on standard error: the
// settings file is missing or unreadable, or its list holds no picture that is there.
// Empty when there is a picture to show.
std::string BlackShowReason(const SaverContext& context);

// Whether a show puts captions up at all.
bool CaptionsShown(const TSaverSetting& setting, bool compact);

}  // namespace dorix
