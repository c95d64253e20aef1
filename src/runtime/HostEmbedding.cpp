#include "runtime/HostEmbedding.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "platform/Desktop.h"

namespace dorix {

HostEmbedding::HostEmbedding(QWidget* widget, WindowId host) : QObject(widget), widget_(widget), host_(host) {
  int w = 0, h = 0;
  if (host == 0 || QGuiApplication::platformName() != "xcb" || !platform::Desktop().windowSize(host, &w, &h))
    return;
  QWindow* foreign = QWindow::fromWinId(static_cast<WId>(host));
  if (!foreign) return;
  // Transparent for input: with the pointer over the preview, X11 would hand the host's
  // keys to the preview's window instead of the host's (a panel's shortcuts, its Tab).
  widget->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
  widget->setAttribute(Qt::WA_NativeWindow);
  widget->winId();
  widget->windowHandle()->setParent(foreign);
  widget->setGeometry(0, 0, w, h);
  embedded_ = true;
  // The foreign window tells Qt nothing about its size or its end; ask X11 now and then.
  connect(&watch_, &QTimer::timeout, this, &HostEmbedding::Follow);
  watch_.start(250);
}

void HostEmbedding::Follow() {
  int w = 0, h = 0;
  if (!platform::Desktop().windowSize(host_, &w, &h)) {
    watch_.stop();
    emit HostGone();
    return;
  }
  if (w != widget_->width() || h != widget_->height()) widget_->setGeometry(0, 0, w, h);
}

}  // namespace dorix
