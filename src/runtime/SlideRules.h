#pragma once

// What a show takes from the settings beyond the slide sequence's own choices
// (show/SlideSequence.h): how a driver runs, the demonstration pictures, and what
// a caption says.

#include <string>
#include <vector>

#include "runtime/Settings.h"
#include "show/SlideDriver.h"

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

// The picture the effect demonstration shows after current: the show's own first two
// pictures in turn (the first again for a list of one), or, while the list is empty,
// the demonstration pictures "t1.jpg" and "t2.jpg".
std::string DemoCandidate(const std::vector<std::string>& list, const std::string& currentPicture);

// Where a demonstration picture of that name lies: as given (relative to the current
// folder), else beside the executable, else in the installation's sample/ folder; the
// two folders of ours are searched ignoring case, as for every file the program itself
// names. Empty when there is none.
std::string FindDemoPicture(const SaverContext& context, const std::string& name);

// The caption of picture by the caption options (empty when they give no text).
std::string BuildCaptionText(const SaverSetting& setting, const std::string& picture);
// Why a show of these settings can only stay black, for a line on standard error: the
// settings file is missing or unreadable, or its list holds no picture that is there.
// Empty when there is a picture to show.
std::string BlackShowReason(const SaverContext& context);

// Whether a show puts captions up at all.
bool CaptionsShown(const SaverSetting& setting, bool compact);

// What a slide driver reads from the settings for the next slide: the list and its
// order, the effects, and the captions unless the show is compact. The options refer to
// setting, which must outlive them.
SlideOptions SlideOptionsOf(const SaverSetting& setting, bool compact);

}  // namespace dorix
