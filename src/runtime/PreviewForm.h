#pragma once

#include <QWidget>
#include <memory>

#include "runtime/RunMode.h"

namespace dorix {

class HostEmbedding;
class ScreenSlidePlayer;
struct SaverContext;

// The small preview: a compact show without caption or music, inside the host window
// given on the command line, or an ordinary window of its own without one. It ends
// when its host window goes away.
class PreviewForm : public QWidget {
  Q_OBJECT

 public:
  PreviewForm(SaverContext& context, WindowId host, QWidget* parent = nullptr);
  ~PreviewForm() override;

  ScreenSlidePlayer* Runner() const { return Runner_.get(); }
  bool IsEmbedded() const;
  // A host window was named but is not there (gone already, never was, or no X11 to
  // find it in): the preview has nowhere to draw and ends.
  bool HostMissing() const { return host_ != 0 && !IsEmbedded(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  SaverContext& context_;
  WindowId host_;
  HostEmbedding* embedding_ = nullptr;
  std::unique_ptr<ScreenSlidePlayer> Runner_;
};

}  // namespace dorix
