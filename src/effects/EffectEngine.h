#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/Bitmap.h"
#include "base/Random.h"
#include "effects/AnimateThread.h"
#include "effects/EffectHost.h"
#include "effects/FrameRenderer.h"
#include "effects/ThreadPriority.h"

namespace dorix {

// What a new engine (and so a new surface, and the export) starts with, and keeps
// while a show's speed is outside the presets.
inline constexpr int kDefaultStyle = 101;
inline constexpr int kDefaultStep = 4;
inline constexpr uint16_t kDefaultDelay = 30;

// The life of a transition on one surface, free of any window: the working bitmaps,
// the progress and its frames, manual and automatic stepping on a worker or on the
// calling thread, stopping and completion. Everything here runs on the main thread
// except the workers' timing loops.
class EffectEngine {
 public:
  explicit EffectEngine(EffectHost& host);
  // Ends a running worker and waits for it; the host must still answer.
  ~EffectEngine();
  EffectEngine(const EffectEngine&) = delete;
  EffectEngine& operator=(const EffectEngine&) = delete;

  int Style() const { return style_; }
  void SetStyle(int style) { style_ = style; }
  uint16_t Step() const { return step_; }
  void SetStep(int step);  // kept within 1..100
  uint16_t Delay() const { return flags_.delay.load(); }
  void SetDelay(uint16_t delay) { flags_.delay.store(delay); }
  bool Reverse() const { return flags_.reverse.load(); }
  void SetReverse(bool reverse) { flags_.reverse.store(reverse); }
  bool Threaded() const { return threaded_; }
  void SetThreaded(bool threaded) { threaded_ = threaded; }
  AnimationPriority ThreadPriority() const { return priority_; }
  void SetThreadPriority(AnimationPriority priority) { priority_ = priority; }
  bool Manual() const { return flags_.manual.load(); }
  void SetManual(bool manual);

  int Progress() const { return flags_.progress.load(); }
  bool Running() const { return running_; }
  bool Stopping() const { return flags_.stopping.load(); }
  bool HasWorker() const { return current_ != nullptr; }

  // The show's generator for the random styles; the engine has its own until given one.
  void UseRandom(Random* random) { random_ = random ? random : &ownRandom_; }

  Bitmap& Screen() { return screen_; }
  const Bitmap& Screen() const { return screen_; }
  const Bitmap* OldImage() const { return oldImage_.get(); }
  const Bitmap* NewImage() const { return newImage_.get(); }

  // Starts a transition to a picture of width x height: prepare fills the old and the
  // new image (both of that size) while Screen still holds the last frame, then Screen
  // takes that size, the first frame is drawn and, unless Manual,
  // the stepping begins. Nothing happens while a transition runs (returns false). If
  // preparing or stepping throws, the images go and the error passes on.
  bool StartTransition(int width, int height,
                       const std::function<void(Bitmap& oldImage, Bitmap& newImage)>& prepare);
  // Ends the transition at once, without the completion event.
  void StopTransition();
  // Moves a running transition to value percent and draws that frame.
  void SetProgress(int value);
  // Drops the last frame when no transition runs; true if there was one.
  bool ClearScreen();

  // Main thread, when the host was woken: answers the workers' waiting calls.
  void ServeWorkers();

 private:
  void RenderFrame();
  void Animate();
  void RunLoop();
  void StepOnce();
  void Complete(const AnimateThread* worker);
  // After an error while preparing or stepping: the images go, the run is over.
  void AbandonRun();
  void RetireCurrent();
  void ReapFinished();
  void EndWorker(AnimateThread& worker);

  EffectHost& host_;
  AnimationFlags flags_;
  int style_ = kDefaultStyle;
  uint16_t step_ = kDefaultStep;
  bool threaded_ = true;
  AnimationPriority priority_ = tpNormal;
  bool running_ = false;

  Random ownRandom_;
  Random* random_ = &ownRandom_;
  FrameRenderer renderer_;
  Bitmap screen_;
  // Screen holds the renderer's last frame of this run, as it drew it.
  bool screenIsLastFrame_ = false;
  std::unique_ptr<Bitmap> oldImage_;
  std::unique_ptr<Bitmap> newImage_;

  std::unique_ptr<AnimateThread> current_;
  // Workers whose run is over as far as the surface is concerned but whose thread
  // may still be finishing; joined once finished.
  std::vector<std::unique_ptr<AnimateThread>> retired_;
};

}  // namespace dorix
