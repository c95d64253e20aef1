/*
 * Runs one slide show on a TDorixscreen surface. SlideTimer's timeout runs SlideTick, which loads
 * the next picture through NextPicture and starts its effect in BeginSlide. The surface's
 * completion calls TransitionDone to re-arm the timer, so the interval counts from the end of each
 * transition. Meanwhile StartPrefetch chooses and decodes the following picture on another thread,
 * and TakePrefetch adopts it only while the settings and the surface still match.
 */
#include "runtime/RunDorixscreen.h"

#include <QWidget>
#include <cstdio>

#include "base/QtColor.h"
#include "effects/Dorixscreen.h"
#include "media/MusicPlayback.h"
#include "platform/Trace.h"
#include "runtime/CaptionFont.h"
#include "runtime/Settings.h"

namespace dorix {

TRunDorixscreen::TRunDorixscreen(SaverContext& context, QWidget* parent, Handler mouseMove, Handler mouseDown,
                                 Handler mouseUp, ShowMode mode)
    : context_(context) {
  // A throw at any step leaves the later steps undone; the three forwarding methods at the end
  // check Surface_ for null.
  try {
    random_.SeedFromClock();
    Surface_ = new TDorixscreen(parent);
    Surface_->UseRandom(&random_);
    Surface_->SetColor(0);
    Surface_->SetAlign(alClient);
    Surface_->SetAutoSize(false);
    Surface_->SetBgMode(bmNone);
    Surface_->SetCenter(true);
    Surface_->SetStretchFine(false);
    Surface_->show();
    ApplySettings();
    mode_ = mode;
    Surface_->ShrinkToFit = true;
    if (mode_.IsCompact()) Surface_->PadToClient = true;
    Surface_->OnComplete = [this](TDorixscreen*) { TransitionDone(); };
    if (platform::Tracing()) {
      Surface_->OnProgress = [this](TDorixscreen*) {
        if (!frameTraced_) platform::TraceMark("slide-frame");
        frameTraced_ = true;
      };
    }
    if (mouseMove) Surface_->OnMouseMove = [h = std::move(mouseMove)](TDorixscreen*, QMouseEvent*) { h(); };
    if (mouseDown) Surface_->OnMouseDown = [h = std::move(mouseDown)](TDorixscreen*, QMouseEvent*) { h(); };
    if (mouseUp) Surface_->OnMouseUp = [h = std::move(mouseUp)](TDorixscreen*, QMouseEvent*) { h(); };
    cursor_ = {};
    DemoEffect = mode_.demoEffect;
    // The first tick comes after 100 ms; from then on SlideTick stops the timer and sets the
    // interval from the settings, and TransitionDone starts it again.
    SlideTimer.setSingleShot(false);
    SlideTimer.setInterval(100);
    connect(&SlideTimer, &QTimer::timeout, this, &TRunDorixscreen::SlideTick);
    SlideTimer.start();
    PlayMusicFile("");
  } catch (...) {
    // A driver that could not be built completely shows what it has.
  }
}

TRunDorixscreen::~TRunDorixscreen() {
  prefetch_.reset();  // waits for a decode still under way
  // Futures returned by std::async wait in their destructors, so clearing here waits for every
  // dropped decode to finish.
  dropped_.clear();
  // The surface belongs to the window, but the show's generator belongs to us.
  if (Surface_) Surface_->UseRandom(nullptr);
}

void TRunDorixscreen::ApplySettings() {
  const TSaverSetting& s = context_.Setting;
  Surface_->SetStretch(s.Stretch);
  Surface_->SetColor(s.BackgroundColor);
  if (const auto speed = SpeedFor(s.EffectSpeed)) {
    Surface_->SetStep(speed->Step);
    Surface_->SetDelay(static_cast<uint16_t>(speed->Delay));
  }
  Surface_->CaptionPosition = s.CaptionPosition;
  Surface_->CaptionX = s.CaptionX;
  Surface_->CaptionY = s.CaptionY;
  Surface_->CaptionFont.Font = CaptionFontOf(s);
  Surface_->CaptionFont.Color = CaptionColorOf(s);
}

void TRunDorixscreen::SlideTick() {
  platform::TraceMark("slide-timer");
  frameTraced_ = false;
  SlideTimer.stop();
  SlideTimer.setInterval(SlideIntervalMs(context_.Setting.ImageInterval));
  NextPicture();
  BeginSlide();
  // No transition means no completion to wait for (no picture could be shown yet):
  // the next one is tried after the interval, so a damaged picture is skipped.
  if (!Surface_->Running() && SlideTimer.interval() > 0 && !SlideTimer.isActive()) SlideTimer.start();
}

void TRunDorixscreen::TransitionDone() {
  platform::TraceMark("slide-done");
  // An interval of 0 arms nothing: the show stays on its first picture.
  if (SlideTimer.interval() > 0) SlideTimer.start();
}

void TRunDorixscreen::NextPicture() {
  try {
    if (Demo()) {
      const std::string found = FindDemoPicture(context_, DemoCandidate(cursor_.CurrentPicture));
      if (!found.empty()) cursor_.CurrentPicture = found;
    } else if (TakePrefetch()) {
      StartPrefetch();
      return;
    } else {
      ChooseNextPicture(context_.Setting.PictureList, context_.Setting.RandomImage, cursor_, random_);
    }
    // FileExists is checked first, so a file gone from disk is not handed to the surface and
    // counts as not shown.
    const bool loaded =
        FileExists(cursor_.CurrentPicture) && Surface_->LoadPictureFile(cursor_.CurrentPicture);
    if (loaded) BuildCaption();
    if (!Demo()) {
      CountLoad(loaded);
      StartPrefetch();
    }
  } catch (...) {
  }
}

void TRunDorixscreen::StartPrefetch() {
  const TSaverSetting& s = context_.Setting;
  if (s.PictureList.empty()) return;
  Prefetch next;
  // The choice is made on a copy of the cursor, so cursor_ moves only when TakePrefetch adopts it.
  next.cursor = cursor_;
  next.list = s.PictureList;
  next.randomImage = s.RandomImage;
  next.box = Surface_->DecodeBox();
  next.background = Surface_->Color();
  ChooseNextPicture(next.list, next.randomImage, next.cursor, random_);
  // The lambda holds its own copies of path, box and background; a decode that throws yields an
  // empty optional, which TakePrefetch counts as not shown.
  next.picture = std::async(
      std::launch::async, [path = next.cursor.CurrentPicture, box = next.box, background = next.background] {
        try {
          return std::optional<TPicture>(TDorixscreen::DecodePictureFile(path, box, background));
        } catch (...) {
          return std::optional<TPicture>();
        }
      });
  // A prefetch still pending goes to Drop rather than being destroyed, which would wait for its
  // decode.
  if (prefetch_) Drop(std::move(*prefetch_));
  prefetch_ = std::move(next);
}

bool TRunDorixscreen::TakePrefetch() {
  if (!prefetch_) return false;
  Prefetch taken = std::move(*prefetch_);
  prefetch_.reset();
  // Settings or the surface's size changed since: choose afresh.
  const FitBox box = Surface_->DecodeBox();
  // Any change in list, random order, decode box or background means the decoded picture may no
  // longer be the one to show.
  if (taken.list != context_.Setting.PictureList || taken.randomImage != context_.Setting.RandomImage ||
      taken.box.width != box.width || taken.box.height != box.height ||
      taken.background != Surface_->Color()) {
    Drop(std::move(taken));
    return false;
  }
  cursor_ = taken.cursor;
  std::optional<TPicture> picture = taken.picture.get();
  const bool loaded = picture && FileExists(cursor_.CurrentPicture);
  if (loaded) {
    Surface_->LoadDecodedPicture(std::move(*picture), cursor_.CurrentPicture);
    BuildCaption();
  }
  CountLoad(loaded);
  return true;
}

void TRunDorixscreen::CountLoad(bool loaded) {
  if (loaded) {
    anyShown_ = true;
    return;
  }
  // Every picture of the list tried once and none could be shown: the show stays
  // black, and says why once.
  if (anyShown_ || blackReported_ || ++unshown_ < static_cast<int>(context_.Setting.PictureList.size()))
    return;
  // With a list of three pictures that all fail, unshown_ counts 1, 2, 3, and only the third
  // failure gets here; blackReported_ keeps it to one message, and one earlier success silences
  // it.
  blackReported_ = true;
  std::fprintf(stderr, "%s: no picture of the list can be shown: the show stays black\n",
               context_.Location.SaverName.c_str());
}

void TRunDorixscreen::Drop(Prefetch&& prefetch) {
  // Ready futures are removed first, since destroying them does not wait; pending ones stay until
  // a later Drop or the destructor.
  std::erase_if(dropped_, [](const std::future<std::optional<TPicture>>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  if (prefetch.picture.valid()) dropped_.push_back(std::move(prefetch.picture));
}

void TRunDorixscreen::BeginSlide() {
  try {
    const TSaverSetting& s = context_.Setting;
    if (s.PictureList.empty()) return;
    // A transition still running is cut short and a further picture loaded before the new effect
    // starts.
    if (Surface_->Running()) {
      Surface_->StopTransition();
      NextPicture();
    }
    Surface_->SetStyle(Demo() ? DemoEffect : ChooseEffect(s.EnabledTransitions, random_));
    if (s.AllowReverseTransition) Surface_->SetReverse(random_(3) == 0);
    if (s.ClearOldImage) {
      Surface_->ClearScreen();
      Surface_->Repaint();
    }
    Surface_->StartTransition();
  } catch (...) {
  }
}

void TRunDorixscreen::BuildCaption() {
  Surface_->CaptionText.clear();
  // Cleared first, so a picture without a caption never keeps the previous text.
  if (!CaptionsShown(context_.Setting, Compact())) return;
  const std::string text = BuildCaptionText(context_.Setting, cursor_.CurrentPicture);
  if (text.empty()) return;
  Surface_->CaptionText = text;
  Surface_->Repaint();
}

void TRunDorixscreen::StartMusic() {
  const TSaverSetting& s = context_.Setting;
  // A compact show never plays music; music already playing is stopped before the list is set
  // again.
  if (!s.PlayMusic || s.MusicList.empty() || Compact()) return;
  StopMusic();
  SetMusicList(s.MusicList, s.RandomMusic, s.LoopMusic);
  PlayMusicFile("");
}

void TRunDorixscreen::StartTransitionOnSurface() {
  if (Surface_) Surface_->StartTransition();
}

void TRunDorixscreen::StopSurfaceTransition() {
  if (Surface_) Surface_->StopTransition();
}

void TRunDorixscreen::RepaintSurface() {
  if (Surface_) Surface_->Repaint();
}

}  // namespace dorix
