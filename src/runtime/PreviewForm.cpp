/*
 * Sets up the black preview window and, when a host id is given, embeds it through a HostEmbedding
 * whose HostGone signal closes the window. The slide player starts on the first show, and never
 * when a named host could not be embedded.
 */
#include "runtime/PreviewForm.h"

#include "runtime/HostEmbedding.h"
#include "runtime/ScreenSlidePlayer.h"

namespace dorix {

PreviewForm::PreviewForm(SaverContext& context, WindowId host, QWidget* parent)
    : QWidget(parent), context_(context), host_(host) {
  setWindowTitle("PreviewForm");
  setObjectName("PreviewForm");
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
  resize(517, 392);
  if (host_ != 0) {
    embedding_ = new HostEmbedding(this, host_);
    connect(embedding_, &HostEmbedding::HostGone, this, &QWidget::close);
  }
}

PreviewForm::~PreviewForm() = default;

bool PreviewForm::IsEmbedded() const {
  return embedding_ && embedding_->IsEmbedded();
}

void PreviewForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runner_ is made once; a later show keeps the same player.
  if (!Runner_ && !HostMissing())
    Runner_ =
        std::make_unique<ScreenSlidePlayer>(context_, this, nullptr, nullptr, nullptr, ShowMode::Compact());
}

}  // namespace dorix
