/*
 * Picks the slideshow's next picture and transition. ChooseNextPicture steps a cursor through the
 * list, either in order or at random. SlideSequence keeps one choice made ahead, so a caller can
 * prepare that picture early; Advance reuses it only when the list and mode have not changed. The
 * effect, the speed preset and the interval come from small helpers that keep no state.
 */
#include "effects/SlideSequence.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace dorix {

bool AllPicturesSame(const std::vector<std::string>& list) {
  return std::adjacent_find(list.begin(), list.end(), std::not_equal_to<>()) == list.end();
}

void ChooseNextPicture(const std::vector<std::string>& list, bool randomImage, PictureCursor& cursor,
                       Random& random) {
  // An empty list leaves the cursor untouched.
  if (list.empty()) return;
  const int count = static_cast<int>(list.size());
  int index;
  if (AllPicturesSame(list)) {
    index = 0;
  } else if (randomImage) {
    // The loop ends because the list holds at least two different names. PictureIndex is not
    // changed in this mode.
    do {
      index = random(count);
    } while (list[static_cast<size_t>(index)] == cursor.CurrentPicture);
  } else {
    // Sequential order wraps: with three pictures, index 2 steps to 0.
    if (++cursor.PictureIndex >= count) cursor.PictureIndex = 0;
    index = cursor.PictureIndex;
  }
  cursor.CurrentPicture = list[static_cast<size_t>(index)];
}

int ChooseEffect(const EffectSet& enabled, Random& random) {
  // Effect 0 may be in the set, but it is never drawn: only 1..127 can be, so a set
  // holding nothing else must not send the draw round for ever.
  bool any = false;
  for (size_t i = 1; i <= 127 && !any; ++i) any = enabled.test(i);
  if (!any) return 0;
  int n;
  do {
    n = random(127) + 1;
  } while (!enabled.test(static_cast<size_t>(n)));
  return n;
}

std::optional<SpeedPreset> SpeedFor(int effectSpeed) {
  // Speed classes 1..5, fastest first.
  static constexpr SpeedPreset kPresets[] = {{10, 1}, {6, 20}, {4, 30}, {2, 30}, {1, 30}};
  if (effectSpeed < 1 || effectSpeed > 5) return std::nullopt;
  return kPresets[effectSpeed - 1];
}

int SlideIntervalMs(int32_t imageInterval) {
  // Seconds are clamped before multiplying so the product cannot overflow int: -4 gives 0, and 3
  // gives 3000.
  return std::clamp(imageInterval, 0, std::numeric_limits<int>::max() / 1000) * 1000;
}

SlideTiming TimingOf(int32_t imageInterval, int effectSpeed) {
  return {SlideIntervalMs(imageInterval), SpeedFor(effectSpeed)};
}

SlideSequence::SlideSequence() {
  random_.SeedFromClock();
}

bool SlideSequence::Advance(const std::vector<std::string>& list, bool randomImage) {
  // The ahead choice counts only if it was made for an equal list in the same mode; otherwise it
  // is dropped and the pick is made now.
  const bool fromAhead = ahead_ && ahead_->randomImage == randomImage && ahead_->list == list;
  if (fromAhead) {
    cursor_ = ahead_->cursor;
  } else {
    ChooseNextPicture(list, randomImage, cursor_, random_);
  }
  ahead_.reset();
  if (!list.empty()) {
    // The list is copied so the next Advance can compare against it.
    ahead_ = ChosenAhead{cursor_, list, randomImage};
    ChooseNextPicture(ahead_->list, randomImage, ahead_->cursor, random_);
  }
  return fromAhead;
}

void SlideSequence::ChooseAhead(const std::vector<std::string>& list, bool randomImage) {
  // An existing ahead choice is kept, so repeated calls draw only once.
  if (ahead_ || list.empty()) return;
  ahead_ = ChosenAhead{cursor_, list, randomImage};
  ChooseNextPicture(ahead_->list, randomImage, ahead_->cursor, random_);
}

void SlideSequence::Skip(const std::vector<std::string>& list, bool randomImage, int count) {
  // The ahead choice was made from the old cursor, so skipping discards it.
  ahead_.reset();
  for (int i = 0; i < count; ++i) ChooseNextPicture(list, randomImage, cursor_, random_);
}

SlideEffect SlideSequence::ChooseTransition(const EffectSet& enabled, bool allowReverse,
                                            std::optional<int> fixedEffect) {
  SlideEffect effect;
  // A fixed effect bypasses both the enabled set and the draw.
  effect.style = fixedEffect ? *fixedEffect : ChooseEffect(enabled, random_);
  if (allowReverse) effect.reverse = random_(3) == 0;
  return effect;
}

}  // namespace dorix
