#pragma once

#include <QTimer>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "base/Random.h"
#include "media/Picture.h"
#include "runtime/SlideRules.h"
#include "show/SlideDriver.h"

class QWidget;

namespace dorix {

class EffectSurface;
struct SaverContext;

// Plays the settings' slide show on one effect surface: steps its slide driver from a
// timer, the interval after each transition, and is the driver's stage on the surface,
// where it decodes the picture chosen ahead while the current one shows. One per screen
// show and per builder preview.
class ScreenSlidePlayer : public QObject, private SlideStage {
  Q_OBJECT

 public:
  using Handler = std::function<void()>;

  // The surface is created inside parent and belongs to it. The handlers are the
  // window's mouse handlers (the surface covers the window), or empty.
  ScreenSlidePlayer(SaverContext& context, QWidget* parent, Handler mouseMove, Handler mouseDown,
                    Handler mouseUp, ShowMode mode);
  ~ScreenSlidePlayer() override;

  void ApplySettings();
  void NextPicture();
  void BeginSlide();
  // The show starts count pictures further along the list (the show of the k-th
  // monitor starts k pictures on). Before the first slide.
  void StartFurtherOn(int count);

  EffectSurface* Surface() const { return Surface_; }
  void StartTransitionOnSurface();
  void StopSurfaceTransition();
  void RepaintSurface();

  const std::string& CurrentPicture() const { return driver_.CurrentPicture(); }
  int PictureIndex() const { return driver_.Sequence().Cursor().PictureIndex; }
  bool Compact() const { return mode_.IsCompact(); }
  bool Demo() const { return mode_.IsDemo(); }
  // Starts as the mode's effect; the builder points its effect preview at another.
  int DemoEffect = 1;
  Random& Rng() { return driver_.Sequence().Rng(); }
  const SlideSequence& Sequence() const { return driver_.Sequence(); }

  // The one-shot timer that starts each slide.
  QTimer SlideTimer;
  QTimer FirstPrefetch;

 private:
  void SlideTick();
  void Trace(const char* what) const;
  void TransitionDone();
  void PrefetchFirst();
  // The picture the sequence chose ahead is decoded while the current one shows, so a
  // slide never waits for a large photo to decode: from the end of a transition, so
  // that the decode neither competes with the frames for the processor nor holds its
  // buffers beside the transition's.
  void StartPrefetch();
  // What the settings say for the next slide, and in this mode.
  SlideOptions Options() const;

  // SlideStage: the surface.
  bool KeepsAhead() override;
  bool LoadPicture(const std::string& path, bool chosenAhead) override;
  void SetCaption(const std::string& text) override;
  bool Running() const override;
  void StopTransition() override;
  void ClearScreen() override;
  bool StartTransition(const SlideEffect& effect) override;

  struct Prefetch {
    std::string path;
    FitBox box;
    uint32_t background = 0;  // what transparent parts were laid on
    std::future<std::optional<PictureHolder>> picture;
  };
  bool FitsSurface(const Prefetch& prefetch) const;

  SaverContext& context_;
  EffectSurface* Surface_ = nullptr;
  SlideDriver driver_{*this};
  ShowMode mode_;
  bool frameTraced_ = false;
  bool holdPrefetch_ = false;  // inside a slide tick: the transition comes first
  int startedFurtherOn_ = 0;
  std::optional<Prefetch> prefetch_;
  // A decode whose picture is no longer wanted (this driver's, or of a driver that
  // goes) is handed to the application, which keeps it until it ends by itself, so
  // that letting one go never waits for it on the main thread; the application waits
  // for those still under way only as it ends.
  static void Drop(Prefetch&& prefetch);
  void CountLoad(bool loaded);
  int unshown_ = 0;  // pictures that could not be shown before any could
  bool anyShown_ = false;
  bool blackReported_ = false;
};

}  // namespace dorix
