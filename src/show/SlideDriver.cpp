#include "show/SlideDriver.h"

namespace dorix {

namespace {

const std::vector<std::string>& PicturesOf(const SlideOptions& options) {
  static const std::vector<std::string> kNone;
  return options.pictures ? *options.pictures : kNone;
}

}  // namespace

bool SlideDriver::Tick(const SlideOptions& options) {
  NextPicture(options);
  return BeginSlide(options);
}

bool SlideDriver::NextPicture(const SlideOptions& options) {
  bool chosenAhead = false;
  if (options.demoPicture) {
    std::string found = options.demoPicture(CurrentPicture());
    if (!found.empty()) sequence_.SetCurrentPicture(std::move(found));
  } else {
    if (!stage_.KeepsAhead()) sequence_.ForgetAhead();
    chosenAhead = sequence_.Advance(PicturesOf(options), options.randomImage);
  }
  // No picture (an empty list) is nothing to load; one that cannot be shown leaves the
  // screen as it was, caption and all.
  if (CurrentPicture().empty() || !stage_.LoadPicture(CurrentPicture(), chosenAhead)) return false;
  stage_.SetCaption(options.caption ? options.caption(CurrentPicture()) : std::string());
  return true;
}

bool SlideDriver::BeginSlide(const SlideOptions& options) {
  // The demonstration has pictures of its own while the list has none.
  if (PicturesOf(options).empty() && !options.demoPicture) return false;
  if (stage_.Running()) {
    stage_.StopTransition();
    NextPicture(options);
  }
  const SlideEffect effect =
      sequence_.ChooseTransition(options.effects, options.allowReverse, options.fixedEffect);
  if (options.clearOldImage) stage_.ClearScreen();
  return stage_.StartTransition(effect);
}

}  // namespace dorix
