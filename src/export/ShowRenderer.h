#pragma once

// The slide show without a window and without a clock: the saver's slide driver (the
// picture order and shuffle, the picture chosen ahead, loading and captioning it, the
// effect and direction, one seeded generator) on a stage of its own: the transitions
// drawn by the same engine one step at a time, and the screen composed by the same
// compositor (background, centred or stretched picture, caption on top). The caller
// decides when each step happens.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/EffectEngine.h"
#include "effects/EffectHost.h"
#include "export/ShowMedia.h"
#include "runtime/Settings.h"
#include "show/ScreenCompositor.h"
#include "show/SlideDriver.h"

namespace dorix {

class ShowRenderer : private EffectHost, private SlideStage {
 public:
  // setting and media must outlive the renderer.
  ShowRenderer(const SaverSetting& setting, ShowMedia& media, uint64_t seed, int width, int height);
  ~ShowRenderer() override;
  ShowRenderer(const ShowRenderer&) = delete;
  ShowRenderer& operator=(const ShowRenderer&) = delete;

  // The slide tick: the next picture and its caption, then its effect, direction and
  // first frame. False when no transition could start (no picture loaded yet).
  bool BeginSlide();
  // One step of the running transition; true when the transition has ended.
  bool Step();
  bool Running() const override { return engine_.Running(); }

  // The screen as the show window shows it now: 32-bit B, G, R, 0xff, width x height.
  const uint8_t* Frame();
  int Width() const { return compositor_.Width(); }
  int Height() const { return compositor_.Height(); }
  size_t Stride() const { return static_cast<size_t>(Width()) * 4; }

  int Style() const { return engine_.Style(); }
  bool Reverse() const { return engine_.Reverse(); }
  int Progress() const { return engine_.Progress(); }
  const std::string& CurrentPicture() const { return driver_.CurrentPicture(); }
  const SlideSequence& Sequence() const { return driver_.Sequence(); }
  const std::string& CaptionText() const { return captionText_; }
  // Pictures that would not load while the show ran, with the reason.
  const std::vector<std::string>& Failures() const { return failures_; }

 private:
  // EffectHost: no window, so invalidating collects the area to compose again.
  bool Painting() const override { return false; }
  bool Destroying() const override { return false; }
  void InvalidateArea(const Rect& area) override;
  void RepaintNow() override;
  void DrawCaption() override;
  void PumpMessages(uint32_t) override {}
  void WakeMainThread() override {}

  // SlideStage: the engine and the compositor.
  bool LoadPicture(const std::string& path, bool chosenAhead) override;
  void SetCaption(const std::string& text) override;
  void StopTransition() override { engine_.StopTransition(); }
  void ClearScreen() override;
  bool StartTransition(const SlideEffect& effect) override;

  void Prepare(Bitmap& oldImage, Bitmap& newImage);
  void Dirty(const Rect& area);
  void ComposeDirty(ScreenCompositor::Caption caption);
  PixelPlane Display() { return {display_.data(), Width(), Height(), Stride(), 4}; }

  const SaverSetting& setting_;
  ShowMedia& media_;
  SlideDriver driver_;
  EffectEngine engine_;
  ScreenCompositor compositor_;

  ShownPicture picture_;
  bool hasPicture_ = false;

  std::string captionText_;
  std::shared_ptr<const CaptionStamp> caption_;

  std::vector<uint8_t> display_;
  Rect dirty_;
  std::vector<std::string> failures_;
};

}  // namespace dorix
