#pragma once

#include <QObject>
#include <QTimer>

#include "runtime/RunMode.h"

class QWidget;

namespace dorix {

// Puts a widget inside a foreign X11 window (the display settings' monitor picture,
// XScreenSaver's window) and keeps it filling that window; says when the host is gone.
class HostEmbedding : public QObject {
  Q_OBJECT

 public:
  // The widget becomes a native child of host; IsEmbedded() tells whether that worked.
  HostEmbedding(QWidget* widget, WindowId host);
  bool IsEmbedded() const { return embedded_; }

 signals:
  void HostGone();

 private:
  void Follow();

  QWidget* widget_;
  WindowId host_;
  bool embedded_ = false;
  QTimer watch_;
};

}  // namespace dorix
