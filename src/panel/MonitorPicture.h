#pragma once

#include <QWidget>

#include "platform/WindowId.h"

namespace dorix {

// A monitor drawn in code, with a widget where its screen is: on X11 a native window,
// the host a saver's preview (/p <window id>) draws into, as the saver would on the
// desktop; elsewhere a plain widget the panel's own preview fills. The screen stays dark
// where no preview draws.
class MonitorPicture : public QWidget {
  Q_OBJECT

 public:
  explicit MonitorPicture(QWidget* parent = nullptr);

  QWidget* Screen() const { return screen_; }
  // The screen's X11 window, made when first asked for; 0 without X11.
  WindowId ScreenWindow();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // Where the screen lies in a picture of the given size.
  static QRect ScreenRect(QSize size);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* screen_;
};

}  // namespace dorix
