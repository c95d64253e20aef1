/*
 * Renders the show offscreen, frame by frame, for the video. The slide driver and effect engine
 * are built on this object and drive it through methods such as LoadPicture, SetCaption and
 * StartTransition. The caller steps each transition with Step and takes pixels with Frame. Changes
 * only mark areas dirty; Frame composes the dirty area, with the caption, from the engine's screen
 * into display_, at 4 bytes a pixel.
 */
#include "export/ShowRenderer.h"

#include <algorithm>

#include "effects/Stepping.h"
#include "runtime/SlideRules.h"

namespace dorix {

namespace {

using Caption = ScreenCompositor::Caption;

}  // namespace

ShowRenderer::ShowRenderer(const SaverSetting& setting, ShowMedia& media, uint64_t seed, int width,
                           int height)
    : setting_(setting),
      media_(media),
      driver_(*this, seed),
      engine_(static_cast<EffectHost&>(*this)),
      display_(static_cast<size_t>(width) * height * 4) {
  // The effect engine draws from the slide sequence's generator, so the seed also fixes the effect
  // choices.
  engine_.UseRandom(&driver_.Sequence().Rng());
  if (const auto speed = TimingOf(setting.ImageInterval, setting.EffectSpeed).speed) {
    engine_.SetStep(speed->Step);
    engine_.SetDelay(static_cast<uint16_t>(speed->Delay));
  }
  // The caller steps the transitions.
  engine_.SetThreaded(false);
  engine_.SetManual(true);
  // The show's window: the picture centred, stretched without keeping its aspect.
  compositor_.Resize(width, height);
  compositor_.SetColor(setting.BackgroundColor);
  compositor_.SetPlacement(setting.Stretch, false, true);
  // Paints the whole background once so the first frame is complete.
  Dirty(compositor_.Whole());
  ComposeDirty(Caption::Without);
}

ShowRenderer::~ShowRenderer() {
  if (engine_.Running()) engine_.StopTransition();
}

bool ShowRenderer::LoadPicture(const std::string& path, bool) {
  // A missing file fails without a report, while a file that cannot be decoded is reported. In
  // both cases the previous picture stays.
  if (!FileExists(path)) return false;
  ShownPicture loaded;
  std::string error;
  if (!media_.LoadPicture(path, loaded, error)) {
    failures_.push_back(path + ": " + error);
    return false;
  }
  picture_ = std::move(loaded);
  hasPicture_ = true;
  return true;
}

void ShowRenderer::SetCaption(const std::string& text) {
  // Like a full repaint of the surface, a new caption takes the old one away until
  // the next frame puts it up.
  Dirty(compositor_.HideCaption());
  captionText_ = text;
  caption_.reset();
  if (!captionText_.empty())
    caption_ = std::make_shared<const CaptionStamp>(media_.DrawCaption(captionText_));
}

bool ShowRenderer::BeginSlide() {
  return driver_.Tick(SlideOptionsOf(setting_, false));
}

void ShowRenderer::ClearScreen() {
  if (!engine_.ClearScreen()) return;
  Dirty(compositor_.HideCaption());
  Dirty(compositor_.Whole());
}

bool ShowRenderer::StartTransition(const SlideEffect& effect) {
  // Style and direction are set even when there is no picture, in which case this returns false.
  engine_.SetStyle(effect.style);
  if (effect.reverse) engine_.SetReverse(*effect.reverse);
  if (!hasPicture_) return false;
  const int w = picture_.image.Width(), h = picture_.image.Height();
  engine_.StartTransition(w, h, [this](Bitmap& oldImage, Bitmap& newImage) { Prepare(oldImage, newImage); });
  return engine_.Running();
}

void ShowRenderer::Prepare(Bitmap& oldImage, Bitmap& newImage) {
  // What the window shows now, without its caption, is where the transition starts.
  compositor_.Snapshot(engine_.Screen(), oldImage);
  newImage = picture_.image;
}

bool ShowRenderer::Step() {
  // With no transition running, the slide counts as done.
  if (!engine_.Running()) return true;
  engine_.SetProgress(NextProgress(engine_.Progress(), engine_.Step(), engine_.Reverse()));
  // Effect 0 jumps to the new picture whichever way it runs; its run ends there.
  const bool done =
      RunIsDone(engine_.Progress(), engine_.Reverse()) || (engine_.Style() == 0 && engine_.Progress() == 100);
  if (done) engine_.StopTransition();
  return done;
}

void ShowRenderer::InvalidateArea(const Rect& area) {
  Dirty(compositor_.AreaOnDisplay(area));
}

void ShowRenderer::RepaintNow() {
  DrawCaption();
}

void ShowRenderer::DrawCaption() {
  if (caption_)
    Dirty(compositor_.ShowCaption(caption_, {setting_.CaptionPosition, setting_.CaptionX, setting_.CaptionY},
                                  picture_.imageRect.height()));
}

void ShowRenderer::Dirty(const Rect& area) {
  // Each area is clipped to the screen before it joins dirty_.
  dirty_ = Union(dirty_, Intersect(area, compositor_.Whole()));
}

void ShowRenderer::ComposeDirty(Caption caption) {
  if (!dirty_.isEmpty()) compositor_.Compose(Display(), dirty_, engine_.Screen(), caption);
  // dirty_ is emptied even when nothing was composed.
  dirty_ = {};
}

const uint8_t* ShowRenderer::Frame() {
  // The caption is composed in only here.
  ComposeDirty(Caption::With);
  return display_.data();
}

}  // namespace dorix
