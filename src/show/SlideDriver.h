#pragma once

// One slide after another, free of any window and of any clock: the saver's screens
// step a SlideDriver from their timers, the video export steps one by hand, frame by
// frame. The driver owns what a slide is made of, in its order: the next picture by the
// playlist's rules, loaded (one that cannot be shown is skipped and the screen keeps the
// picture it had), its caption put up only when it loaded, then the transition's effect
// and direction and its start. What the screen does with each step is its SlideStage's.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "show/SlideSequence.h"

namespace dorix {

// What a slide asks of the screen it is shown on.
class SlideStage {
 public:
  virtual ~SlideStage() = default;
  // Whether the picture chosen ahead may still come next. A stage that decoded it for
  // a screen it no longer has lets that decode go and says no: the slide chooses afresh.
  virtual bool KeepsAhead() { return true; }
  // Makes path the slide's picture; chosenAhead when it is the one chosen a slide early.
  // False when it cannot be shown (gone, damaged): the screen keeps the picture it had.
  virtual bool LoadPicture(const std::string& path, bool chosenAhead) = 0;
  // The caption of the picture just loaded; empty: none.
  virtual void SetCaption(const std::string& text) = 0;
  virtual bool Running() const = 0;
  virtual void StopTransition() = 0;
  // The screen cleared to its background before the transition.
  virtual void ClearScreen() = 0;
  // Brings the loaded picture in with effect; false when no transition started (no
  // picture could be loaded yet).
  virtual bool StartTransition(const SlideEffect& effect) = 0;
};

// What the settings say about the slides, read afresh for every slide (the builder's
// previews change them while they run).
struct SlideOptions {
  const std::vector<std::string>* pictures = nullptr;  // nullptr: none
  bool randomImage = false;
  EffectSet effects;
  bool allowReverse = false;
  bool clearOldImage = false;
  // A picture's caption (empty for none); unset: no captions at all.
  std::function<std::string(const std::string& picture)> caption;
  // The demonstration of one effect: it finds its pictures itself, the one after the
  // current one (empty: the current one stays), and brings each in with fixedEffect.
  std::function<std::string(const std::string& current)> demoPicture;
  std::optional<int> fixedEffect;
};

class SlideDriver {
 public:
  explicit SlideDriver(SlideStage& stage) : stage_(stage) {}  // seeded from the clock
  SlideDriver(SlideStage& stage, uint64_t seed) : stage_(stage), sequence_(seed) {}

  SlideSequence& Sequence() { return sequence_; }
  const SlideSequence& Sequence() const { return sequence_; }
  const std::string& CurrentPicture() const { return sequence_.CurrentPicture(); }

  // The slide tick: the next picture, then the transition to it. False when no
  // transition started.
  bool Tick(const SlideOptions& options);
  // The next picture, loaded and, when it loaded, captioned. True when it loaded.
  bool NextPicture(const SlideOptions& options);
  // The transition to the picture loaded. One still running is cut short and the
  // picture after it taken first.
  bool BeginSlide(const SlideOptions& options);

 private:
  SlideStage& stage_;
  SlideSequence sequence_;
};

}  // namespace dorix
