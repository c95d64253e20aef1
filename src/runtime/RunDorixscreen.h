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

class QWidget;

namespace dorix {

class TDorixscreen;
struct SaverContext;

// Turns the settings into a running slide show on one effect surface: picks the next
// picture and its effect, captions it, starts the transition, and waits the interval
// after each one. One per show window and per builder preview.
class TRunDorixscreen : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void()>;

  // The surface is created inside parent and belongs to it. The handlers are the
  // window's mouse handlers (the surface covers the window), or empty.
  TRunDorixscreen(SaverContext& context, QWidget* parent, Handler mouseMove, Handler mouseDown,
                  Handler mouseUp, ShowMode mode);
  ~TRunDorixscreen() override;

  void ApplySettings();
  void StartMusic();
  void NextPicture();
  void BeginSlide();
  void BuildCaption();

  TDorixscreen* Surface() const { return Surface_; }
  void StartTransitionOnSurface();
  void StopSurfaceTransition();
  void RepaintSurface();

  const std::string& CurrentPicture() const { return cursor_.CurrentPicture; }
  int PictureIndex() const { return cursor_.PictureIndex; }
  bool Compact() const { return mode_.IsCompact(); }
  bool Demo() const { return mode_.IsDemo(); }
  // Starts as the mode's effect; the builder points its effect preview at another.
  int DemoEffect = 1;
  Random& Rng() { return random_; }

  // The one-shot timer that starts each slide.
  QTimer SlideTimer;

 private:
  void SlideTick();
  void TransitionDone();
  // The next picture is chosen and decoded while the current one shows, so a slide
  // never waits for a large photo to decode.
  void StartPrefetch();
  bool TakePrefetch();

  struct Prefetch {
    PictureCursor cursor;
    std::vector<std::string> list;
    bool randomImage = false;
    FitBox box;
    uint32_t background = 0;  // what transparent parts were laid on
    std::future<std::optional<TPicture>> picture;
  };

  SaverContext& context_;
  TDorixscreen* Surface_ = nullptr;
  PictureCursor cursor_;
  ShowMode mode_;
  Random random_;
  bool frameTraced_ = false;
  std::optional<Prefetch> prefetch_;
  // Decodes whose picture is no longer wanted: kept until they end by themselves, so
  // that letting one go never waits for it on the main thread.
  std::vector<std::future<std::optional<TPicture>>> dropped_;
  void Drop(Prefetch&& prefetch);
  void CountLoad(bool loaded);
  int unshown_ = 0;  // pictures that could not be shown before any could
  bool anyShown_ = false;
  bool blackReported_ = false;
};

}  // namespace dorix
