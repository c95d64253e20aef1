#include "show/SlideSequence.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace dorix {

bool AllPicturesSame(const std::vector<std::string>& list) {
  return std::adjacent_find(list.begin(), list.end(), std::not_equal_to<>()) == list.end();
}

namespace {

// Every picture of list once (a path the list holds twice is one picture), in a random
// order, the next one last; the first to come is never the picture shown now. list
// holds at least two different pictures.
void DealRound(const std::vector<std::string>& list, PictureCursor& cursor, Random& random) {
  std::vector<int>& round = cursor.Round;
  round.clear();
  std::unordered_set<std::string_view> pictures;
  for (size_t i = 0; i < list.size(); ++i)
    if (pictures.insert(list[i]).second) round.push_back(static_cast<int>(i));
  const int count = static_cast<int>(round.size());
  for (int i = count - 1; i > 0; --i)
    std::swap(round[static_cast<size_t>(i)], round[static_cast<size_t>(random(i + 1))]);
  cursor.RoundOf = list.size();
  const size_t first = round.size() - 1;
  if (list[static_cast<size_t>(round[first])] != cursor.CurrentPicture) return;
  // Another picture of the round goes first, one drawn at random; the pictures differ.
  std::swap(round[static_cast<size_t>(random(count - 1))], round[first]);
}

}  // namespace

void ChooseNextPicture(const std::vector<std::string>& list, bool randomImage, PictureCursor& cursor,
                       Random& random) {
  if (list.empty()) return;
  const int count = static_cast<int>(list.size());
  int index;
  if (AllPicturesSame(list)) {
    index = 0;
  } else if (randomImage) {
    if (cursor.Round.empty() || cursor.RoundOf != list.size()) DealRound(list, cursor, random);
    index = cursor.Round.back();
    cursor.Round.pop_back();
    cursor.PictureIndex = index;
  } else {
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
  return std::clamp(imageInterval, 0, std::numeric_limits<int>::max() / 1000) * 1000;
}

SlideTiming TimingOf(int32_t imageInterval, int effectSpeed) {
  return {SlideIntervalMs(imageInterval), SpeedFor(effectSpeed)};
}

SlideSequence::SlideSequence() {
  random_.SeedFromClock();
}

bool SlideSequence::Advance(const std::vector<std::string>& list, bool randomImage) {
  const bool fromAhead = ahead_ && ahead_->randomImage == randomImage && ahead_->list == list;
  if (fromAhead) {
    cursor_ = ahead_->cursor;
  } else {
    ChooseNextPicture(list, randomImage, cursor_, random_);
  }
  ahead_.reset();
  if (!list.empty()) {
    ahead_ = ChosenAhead{cursor_, list, randomImage};
    ChooseNextPicture(ahead_->list, randomImage, ahead_->cursor, random_);
  }
  return fromAhead;
}

void SlideSequence::ChooseAhead(const std::vector<std::string>& list, bool randomImage) {
  if (ahead_ || list.empty()) return;
  ahead_ = ChosenAhead{cursor_, list, randomImage};
  ChooseNextPicture(ahead_->list, randomImage, ahead_->cursor, random_);
}

void SlideSequence::Skip(const std::vector<std::string>& list, bool randomImage, int count) {
  ahead_.reset();
  for (int i = 0; i < count; ++i) ChooseNextPicture(list, randomImage, cursor_, random_);
}

SlideEffect SlideSequence::ChooseTransition(const EffectSet& enabled, bool allowReverse,
                                            std::optional<int> fixedEffect) {
  SlideEffect effect;
  effect.style = fixedEffect ? *fixedEffect : ChooseEffect(enabled, random_);
  if (allowReverse) effect.reverse = random_(3) == 0;
  return effect;
}

}  // namespace dorix
