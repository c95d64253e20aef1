#include "runtime/ScreenSlidePlayer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <cstdio>

#include "base/QtColor.h"
#include "platform/Trace.h"
#include "runtime/CaptionFont.h"
#include "runtime/Settings.h"
#include "show/EffectSurface.h"

namespace dorix {

namespace {

using Decode = std::future<std::optional<PictureHolder>>;

// The decodes nobody waits for, owned by the application: its end is the first moment
// they must be finished by, before the libraries they run in are torn down. A saver's
// process that ends its show goes without waiting for them (app/DorixSaver.cpp).
class AbandonedDecodes : public QObject {
 public:
  using QObject::QObject;
  static void Keep(Decode&& decode) {
    static QPointer<AbandonedDecodes> kept;
    if (!kept && QCoreApplication::instance()) kept = new AbandonedDecodes(QCoreApplication::instance());
    if (!kept) return;  // no application to outlive: the future waits as it goes
    std::erase_if(kept->decodes_, [](const Decode& d) {
      return d.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    kept->decodes_.push_back(std::move(decode));
  }

 private:
  std::vector<Decode> decodes_;
};

}  // namespace

ScreenSlidePlayer::ScreenSlidePlayer(SaverContext& context, QWidget* parent, Handler mouseMove,
                                     Handler mouseDown, Handler mouseUp, ShowMode mode)
    : context_(context) {
  try {
    Surface_ = new EffectSurface(parent);
    Surface_->UseRandom(&Rng());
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
    Surface_->OnComplete = [this](EffectSurface*) { TransitionDone(); };
    if (platform::Tracing()) {
      Surface_->OnProgress = [this](EffectSurface*) {
        if (!frameTraced_) Trace("slide-frame");
        frameTraced_ = true;
      };
    }
    if (mouseMove) Surface_->OnMouseMove = [h = std::move(mouseMove)](EffectSurface*, QMouseEvent*) { h(); };
    if (mouseDown) Surface_->OnMouseDown = [h = std::move(mouseDown)](EffectSurface*, QMouseEvent*) { h(); };
    if (mouseUp) Surface_->OnMouseUp = [h = std::move(mouseUp)](EffectSurface*, QMouseEvent*) { h(); };
    DemoEffect = mode_.demoEffect;
    SlideTimer.setSingleShot(false);
    SlideTimer.setInterval(SlideTiming::kFirstSlideMs);
    connect(&SlideTimer, &QTimer::timeout, this, &ScreenSlidePlayer::SlideTick);
    SlideTimer.start();
    // Once the caller has placed the show on its list (StartFurtherOn), the first
    // picture is decoded while the windows open, rather than from the first tick on.
    FirstPrefetch.setSingleShot(true);
    connect(&FirstPrefetch, &QTimer::timeout, this, &ScreenSlidePlayer::PrefetchFirst);
    FirstPrefetch.start(0);
  } catch (...) {
    // A driver that could not be built completely shows what it has.
  }
}

ScreenSlidePlayer::~ScreenSlidePlayer() {
  // A decode still under way is not waited for: a saver that ends must not linger
  // for the picture it was reading ahead.
  if (prefetch_) Drop(std::move(*prefetch_));
  // The surface belongs to the window, but the show's generator belongs to us.
  if (Surface_) Surface_->UseRandom(nullptr);
}

void ScreenSlidePlayer::ApplySettings() {
  const SaverSetting& s = context_.Setting;
  Surface_->SetStretch(s.Stretch);
  Surface_->SetColor(s.BackgroundColor);
  if (const auto speed = TimingOf(s.ImageInterval, s.EffectSpeed).speed) {
    Surface_->SetStep(speed->Step);
    Surface_->SetDelay(static_cast<uint16_t>(speed->Delay));
  }
  Surface_->CaptionPosition = s.CaptionPosition;
  Surface_->CaptionX = s.CaptionX;
  Surface_->CaptionY = s.CaptionY;
  Surface_->CaptionFont.Font = CaptionFontOf(s);
  Surface_->CaptionFont.Color = CaptionColorOf(s);
}

void ScreenSlidePlayer::StartFurtherOn(int count) {
  driver_.Sequence().Skip(context_.Setting.PictureList, context_.Setting.RandomImage, count);
  startedFurtherOn_ = count;
}

void ScreenSlidePlayer::Trace(const char* what) const {
  // Several screens' shows trace side by side: each mark says whose it is.
  if (platform::Tracing())
    platform::TraceMark((std::string(what) + "#" + std::to_string(startedFurtherOn_)).c_str());
}

void ScreenSlidePlayer::SlideTick() {
  Trace("slide-timer");
  frameTraced_ = false;
  SlideTimer.stop();
  SlideTimer.setInterval(TimingOf(context_.Setting.ImageInterval, context_.Setting.EffectSpeed).intervalMs);
  // The next picture is decoded once this slide's transition is over, not beside it.
  holdPrefetch_ = true;
  NextPicture();
  BeginSlide();
  holdPrefetch_ = false;
  if (!Surface_->Running()) {
    StartPrefetch();
    // No transition means no completion to wait for (no picture could be shown yet):
    // the next one is tried after the interval, so a damaged picture is skipped.
    if (SlideTimer.interval() > 0 && !SlideTimer.isActive()) SlideTimer.start();
  }
}

void ScreenSlidePlayer::TransitionDone() {
  Trace("slide-done");
  StartPrefetch();
  // An interval of 0 arms nothing: the show stays on its first picture.
  if (SlideTimer.interval() > 0) SlideTimer.start();
}

SlideOptions ScreenSlidePlayer::Options() const {
  SlideOptions options = SlideOptionsOf(context_.Setting, Compact());
  if (Demo()) {
    options.demoPicture = [this](const std::string& current) {
      return FindDemoPicture(context_, DemoCandidate(context_.Setting.PictureList, current));
    };
    options.fixedEffect = DemoEffect;
  }
  return options;
}

void ScreenSlidePlayer::NextPicture() {
  try {
    driver_.NextPicture(Options());
    if (!holdPrefetch_ && !Surface_->Running()) StartPrefetch();
  } catch (...) {
  }
}

bool ScreenSlidePlayer::KeepsAhead() {
  // A picture decoded ahead for another size of the surface, or laid on another
  // background, does not fit it: the slide chooses afresh, as it does when the list
  // changed.
  if (!prefetch_ || FitsSurface(*prefetch_)) return true;
  Drop(std::move(*prefetch_));
  prefetch_.reset();
  return false;
}

bool ScreenSlidePlayer::LoadPicture(const std::string& path, bool chosenAhead) {
  bool loaded = false;
  if (chosenAhead && prefetch_ && prefetch_->path == path) {
    std::optional<PictureHolder> picture = prefetch_->picture.get();
    prefetch_.reset();
    loaded = picture && FileExists(path);
    if (loaded) Surface_->LoadDecodedPicture(std::move(*picture), path);
  } else {
    if (prefetch_) Drop(std::move(*prefetch_));
    prefetch_.reset();
    loaded = FileExists(path) && Surface_->LoadPictureFile(path);
  }
  if (!Demo()) CountLoad(loaded);
  return loaded;
}

void ScreenSlidePlayer::SetCaption(const std::string& text) {
  Surface_->CaptionText = text;
  if (!text.empty()) Surface_->Repaint();
}

bool ScreenSlidePlayer::Running() const {
  return Surface_->Running();
}

void ScreenSlidePlayer::StopTransition() {
  Surface_->StopTransition();
}

void ScreenSlidePlayer::ClearScreen() {
  Surface_->ClearScreen();
  Surface_->Repaint();
}

bool ScreenSlidePlayer::StartTransition(const SlideEffect& effect) {
  Surface_->SetStyle(effect.style);
  if (effect.reverse) Surface_->SetReverse(*effect.reverse);
  Surface_->StartTransition();
  return Surface_->Running();
}

void ScreenSlidePlayer::PrefetchFirst() {
  if (!Surface_ || Demo() || anyShown_ || unshown_ > 0) return;
  driver_.Sequence().ChooseAhead(context_.Setting.PictureList, context_.Setting.RandomImage);
  StartPrefetch();
}

void ScreenSlidePlayer::StartPrefetch() {
  const PictureCursor* ahead = driver_.Sequence().Ahead();
  if (!ahead) return;
  if (prefetch_ && prefetch_->path == ahead->CurrentPicture && FitsSurface(*prefetch_))
    return;  // under way already
  Prefetch next;
  next.path = ahead->CurrentPicture;
  next.box = Surface_->DecodeBox();
  next.background = Surface_->Color();
  next.picture =
      std::async(std::launch::async, [path = next.path, box = next.box, background = next.background] {
        try {
          return std::optional<PictureHolder>(EffectSurface::DecodePictureFile(path, box, background));
        } catch (...) {
          return std::optional<PictureHolder>();
        }
      });
  if (prefetch_) Drop(std::move(*prefetch_));
  prefetch_ = std::move(next);
}

bool ScreenSlidePlayer::FitsSurface(const Prefetch& prefetch) const {
  const FitBox box = Surface_->DecodeBox();
  return prefetch.box.width == box.width && prefetch.box.height == box.height &&
         prefetch.background == Surface_->Color();
}

void ScreenSlidePlayer::CountLoad(bool loaded) {
  if (loaded) {
    anyShown_ = true;
    return;
  }
  // Every picture of the list tried once and none could be shown: the show stays
  // black, and says why once.
  if (anyShown_ || blackReported_ || ++unshown_ < static_cast<int>(context_.Setting.PictureList.size()))
    return;
  blackReported_ = true;
  std::fprintf(stderr, "%s: no picture of the list can be shown: the show stays black\n",
               context_.Location.SaverName.c_str());
}

void ScreenSlidePlayer::Drop(Prefetch&& prefetch) {
  if (prefetch.picture.valid()) AbandonedDecodes::Keep(std::move(prefetch.picture));
}

void ScreenSlidePlayer::BeginSlide() {
  try {
    driver_.BeginSlide(Options());
  } catch (...) {
  }
}

void ScreenSlidePlayer::StartTransitionOnSurface() {
  if (Surface_) Surface_->StartTransition();
}

void ScreenSlidePlayer::StopSurfaceTransition() {
  if (Surface_) Surface_->StopTransition();
}

void ScreenSlidePlayer::RepaintSurface() {
  if (Surface_) Surface_->Repaint();
}

}  // namespace dorix
