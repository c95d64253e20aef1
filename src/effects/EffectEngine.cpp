#include "effects/EffectEngine.h"

#include <algorithm>

#include "effects/Stepping.h"
#include "platform/Clock.h"

namespace dorix {

EffectEngine::EffectEngine(EffectHost& host) : host_(host) {
  ownRandom_.SeedFromClock();
  flags_.delay.store(kDefaultDelay);
}

EffectEngine::~EffectEngine() {
  if (current_) {
    current_->Terminate();
    EndWorker(*current_);
  }
  for (auto& worker : retired_) {
    worker->Terminate();
    EndWorker(*worker);
  }
}

void EffectEngine::SetStep(int step) {
  step_ = static_cast<uint16_t>(std::clamp(step, 1, 100));
}

void EffectEngine::SetManual(bool manual) {
  if (!running_) {
    flags_.manual.store(manual);
    flags_.progress.store(Reverse() ? 100 : 0);
    return;
  }
  if (manual == Manual()) return;
  if (manual) {
    // The worker sees it before its next frame and ends; the run stays.
    flags_.manual.store(true);
    return;
  }
  if (current_) {
    // A worker that has not noticed manual mode yet: end it while manual mode still
    // tells its completion to keep the run, then start afresh.
    current_->Terminate();
    if (current_->InService()) {
      RetireCurrent();
    } else {
      current_->WaitFor();
    }
  }
  flags_.manual.store(false);
  if (!running_) return;
  try {
    Animate();
  } catch (...) {
    AbandonRun();
    throw;
  }
}

void EffectEngine::AbandonRun() {
  oldImage_.reset();
  newImage_.reset();
  running_ = false;
}

bool EffectEngine::StartTransition(int width, int height,
                                   const std::function<void(Bitmap& oldImage, Bitmap& newImage)>& prepare) {
  if (running_) return false;
  ReapFinished();
  running_ = true;
  screenIsLastFrame_ = false;
  try {
    oldImage_ = std::make_unique<Bitmap>(width, height);
    newImage_ = std::make_unique<Bitmap>(width, height);
    // Screen still holds the last frame: what the old image is taken from.
    prepare(*oldImage_, *newImage_);
    if (screen_.Width() != width || screen_.Height() != height) {
      screen_.Resize(width, height);
      screen_.Fill(host_.BackgroundColor());
    }
    SetProgress(Reverse() ? 100 : 0);
    if (!Manual()) Animate();
  } catch (...) {
    AbandonRun();
    throw;
  }
  return true;
}

void EffectEngine::StopTransition() {
  if (!running_ || Stopping()) return;
  flags_.stopping.store(true);
  struct ClearStopping {
    AnimationFlags& flags;
    ~ClearStopping() { flags.stopping.store(false); }
  } clear{flags_};
  if (!current_) {
    Complete(nullptr);
    return;
  }
  current_->Terminate();
  if (current_->InService()) {
    // Asked from inside the worker's own frame, which cannot be waited for here: let
    // the worker go (whatever it still says is ignored) and finish the run now.
    RetireCurrent();
    Complete(nullptr);
  } else {
    current_->WaitFor();  // its completion ends the run
  }
}

void EffectEngine::SetProgress(int value) {
  value = std::clamp(value, 0, 100);
  if (!running_ || value == Progress()) return;
  // Going backwards may uncover more than the new frame's own rectangle.
  if (value < Progress() && !host_.Painting())
    host_.InvalidateArea({0, 0, screen_.Width(), screen_.Height()});
  flags_.progress.store(static_cast<uint8_t>(value));
  RenderFrame();
  if (!host_.Destroying()) host_.ProgressChanged();
}

bool EffectEngine::ClearScreen() {
  if (running_ || screen_.IsEmpty()) return false;
  screen_.Clear();
  screenIsLastFrame_ = false;
  return true;
}

void EffectEngine::ServeWorkers() {
  if (current_) current_->ServePending();
  // By index: serving the current worker may retire it onto this list.
  for (size_t i = 0; i < retired_.size(); ++i) retired_[i]->ServePending();
  ReapFinished();
}

void EffectEngine::RenderFrame() {
  if (!oldImage_ || !newImage_) return;
  FrameHooks hooks;
  hooks.invalidate = [this](const Rect& area) { host_.InvalidateArea(area); };

  const FrameStart start = screenIsLastFrame_ ? FrameStart::AfterLastFrame : FrameStart::FromScratch;
  screenIsLastFrame_ = false;
  const FrameOutcome outcome = renderer_.RenderRun(style_, Progress(), step_, Reverse(), *oldImage_,
                                                   *newImage_, screen_, *random_, hooks, start);
  if (!outcome.composed) return;
  screenIsLastFrame_ = true;
  if (outcome.jumpedToEnd) flags_.progress.store(Reverse() ? 0 : 100);
  host_.InvalidateArea(outcome.changed);
  if (!host_.Painting()) host_.RepaintNow();
  host_.DrawCaption();
}

void EffectEngine::Animate() {
  if (!threaded_) {
    RunLoop();
    return;
  }
  current_ = std::make_unique<AnimateThread>(
      flags_,
      [this](const AnimateThread& caller) {
        if (&caller == current_.get()) StepOnce();
      },
      [this](const AnimateThread& caller) { Complete(&caller); }, [this] { host_.WakeMainThread(); },
      priority_);
}

void EffectEngine::StepOnce() {
  SetProgress(NextProgress(Progress(), step_, Reverse()));
}

void EffectEngine::RunLoop() {
  // Anything that ends or takes over the run from outside ends this loop too.
  auto interrupted = [this] { return !running_ || Manual() || Stopping() || current_ != nullptr; };
  for (;;) {
    const uint32_t t0 = platform::TickCount();
    StepOnce();
    // A handler of the frame may have stopped or taken over the run already.
    if (interrupted()) return;
    const bool done = RunIsDone(Progress(), Reverse());
    if (done) {
      Complete(nullptr);
      return;
    }
    for (;;) {
      const uint32_t elapsed = platform::TickCount() - t0;
      if (elapsed > Delay() || interrupted()) break;
      host_.PumpMessages(Delay() - elapsed + 1);
    }
    if (interrupted()) return;
  }
}

void EffectEngine::Complete(const AnimateThread* worker) {
  if (worker) {
    if (worker != current_.get()) return;  // a worker let go of earlier
    RetireCurrent();
  }
  if (Manual() && !Stopping()) return;
  running_ = false;
  oldImage_.reset();
  newImage_.reset();
  if (!Stopping() && !host_.Destroying()) host_.Completed();
}

void EffectEngine::RetireCurrent() {
  if (current_) retired_.push_back(std::move(current_));
}

void EffectEngine::ReapFinished() {
  std::erase_if(retired_, [](const std::unique_ptr<AnimateThread>& w) { return w->Finished(); });
}

void EffectEngine::EndWorker(AnimateThread& worker) {
  if (!worker.InService()) worker.WaitFor();
}

}  // namespace dorix
