#pragma once

// The next slide's choice, free of any window and of any clock. A show's SlideDriver
// (the saver's on each screen, the video export's) keeps one SlideSequence and asks it,
// slide after slide, which picture comes now, which one follows it (chosen at once, so
// that it can be decoded while this one shows), and which effect brings the picture in,
// in which direction. Every draw comes from the sequence's own generator, in that order,
// so one seed replays a show whoever runs it.
//
// The timing is data beside it (SlideTiming): when the first slide comes, how long
// after a transition the next one follows, and the frame step and delay of a speed.
// The caller owns the clock.

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Random.h"

namespace dorix {

// Effect numbers 0..127 that may be drawn.
using EffectSet = std::bitset<128>;

// True when no two entries differ (also for one entry or none).
bool AllPicturesSame(const std::vector<std::string>& list);

struct PictureCursor {
  std::string CurrentPicture;
  int PictureIndex = -1;
  // Shuffling goes in rounds: the indices of the pictures this round has still to
  // show, the next one last, dealt for a list of RoundOf entries.
  std::vector<int> Round;
  size_t RoundOf = 0;
  bool operator==(const PictureCursor&) const = default;
};

// Moves the cursor to the next picture of list: the first one when all are the same,
// else the next in order with wrap-around, or, when shuffling, the next of a round
// that shows every picture of the list once (a path listed twice is one picture) in a
// random order. A new round is dealt
// when one is over (or the list's length changed), and never starts with the picture
// the last one ended with. An empty list changes nothing.
void ChooseNextPicture(const std::vector<std::string>& list, bool randomImage, PictureCursor& cursor,
                       Random& random);

// A random effect of 1..127 that is enabled; 0 when none of them is.
int ChooseEffect(const EffectSet& enabled, Random& random);

struct SpeedPreset {
  int Step;
  int Delay;
  bool operator==(const SpeedPreset&) const = default;
};
// The frame step and delay of a speed class 1..5; nothing for any other value.
std::optional<SpeedPreset> SpeedFor(int effectSpeed);

// The slide timer's interval in milliseconds for ImageInterval seconds: a hand-written
// value too large for the timer is kept at the longest it can wait, and a negative one
// counts as 0 (no slide follows the first).
int SlideIntervalMs(int32_t imageInterval);

// The clock of a show, as data.
struct SlideTiming {
  // The first slide starts this long after the show does.
  static constexpr int kFirstSlideMs = 100;
  // From the end of one transition to the next slide; 0: no slide follows the first.
  int intervalMs = 0;
  // Nothing for a speed outside the presets: the engine keeps the step and delay it has.
  std::optional<SpeedPreset> speed;
};
SlideTiming TimingOf(int32_t imageInterval, int effectSpeed);

// The effect of one slide and, when reversing is allowed, its direction (nothing: the
// direction stays as it was).
struct SlideEffect {
  int style = 0;
  std::optional<bool> reverse;
};

class SlideSequence {
 public:
  SlideSequence();  // seeded from the clock
  explicit SlideSequence(uint64_t seed) : random_(seed) {}

  // The generator the show's random styles draw from too, between two slides.
  Random& Rng() { return random_; }

  const PictureCursor& Cursor() const { return cursor_; }
  const std::string& CurrentPicture() const { return cursor_.CurrentPicture; }
  // For a show that finds its pictures itself (the effect demonstration).
  void SetCurrentPicture(std::string path) { cursor_.CurrentPicture = std::move(path); }

  // The slide's picture: the one chosen ahead when it was chosen from this list and
  // order, else one chosen now from the current one. Then the picture after it is
  // chosen ahead. True when the picture is the one chosen ahead. An empty list changes
  // nothing and chooses nothing ahead.
  bool Advance(const std::vector<std::string>& list, bool randomImage);
  // The picture after the current one; nothing before the first slide, for an empty
  // list, or once forgotten.
  const PictureCursor* Ahead() const { return ahead_ ? &ahead_->cursor : nullptr; }
  // Chooses the next slide's picture ahead now, with the draws Advance would make for
  // it, so that the first picture of a show can be decoded while its windows open.
  // Nothing when one is chosen already or the list is empty.
  void ChooseAhead(const std::vector<std::string>& list, bool randomImage);
  // The next slide chooses afresh (what was chosen ahead no longer fits the show).
  void ForgetAhead() { ahead_.reset(); }
  // Moves on count pictures without showing them: a show that starts count pictures
  // further along its list than another one over the same list.
  void Skip(const std::vector<std::string>& list, bool randomImage, int count);

  // The slide's effect: fixedEffect when given (the demonstration of one effect), else
  // one drawn from enabled; then, when allowReverse, one slide in three runs reversed.
  SlideEffect ChooseTransition(const EffectSet& enabled, bool allowReverse,
                               std::optional<int> fixedEffect = std::nullopt);

 private:
  struct ChosenAhead {
    PictureCursor cursor;
    std::vector<std::string> list;
    bool randomImage = false;
  };

  Random random_;
  PictureCursor cursor_;
  std::optional<ChosenAhead> ahead_;
};

}  // namespace dorix
