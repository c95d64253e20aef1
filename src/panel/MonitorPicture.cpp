#include "panel/MonitorPicture.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace dorix {

namespace {

// The picture in device-independent pixels, and its parts as fractions of it: a 4:3
// screen inside a bezel, a neck and a foot.
constexpr QSize kPictureSize(240, 216);
constexpr int kBezel = 14;
constexpr int kScreenHeight = 156;  // 208 x 156 with the bezel's width

}  // namespace

MonitorPicture::MonitorPicture(QWidget* parent) : QWidget(parent), screen_(new QWidget(this)) {
  setObjectName(QStringLiteral("MonitorPicture"));
  screen_->setObjectName(QStringLiteral("MonitorScreen"));
  // On X11 another process draws into it: Qt neither fills nor paints over it. Elsewhere
  // the panel draws the preview itself, inside it, as any child widget.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    screen_->setAttribute(Qt::WA_NativeWindow);
    screen_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    screen_->setAttribute(Qt::WA_OpaquePaintEvent);
  }
  screen_->setAutoFillBackground(true);
  QPalette dark = screen_->palette();
  dark.setColor(QPalette::Window, Qt::black);
  screen_->setPalette(dark);
  setFixedSize(kPictureSize);
}

WindowId MonitorPicture::ScreenWindow() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
  return static_cast<WindowId>(screen_->winId());
}

QSize MonitorPicture::sizeHint() const {
  return kPictureSize;
}

QRect MonitorPicture::ScreenRect(QSize size) {
  const int width = size.width() - 2 * (kBezel + 2);
  return QRect((size.width() - width) / 2, kBezel + 2, width, kScreenHeight);
}

void MonitorPicture::resizeEvent(QResizeEvent* event) {
  screen_->setGeometry(ScreenRect(size()));
  QWidget::resizeEvent(event);
}

void MonitorPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect screen = ScreenRect(size());
  const QRectF case_(screen.adjusted(-kBezel, -kBezel, kBezel, kBezel + 6));

  // The foot and the neck, behind the case.
  const qreal mid = width() / 2.0;
  const qreal neckTop = case_.bottom() - 2;
  const qreal footTop = height() - 16.0;
  QPainterPath neck;
  neck.moveTo(mid - 18, neckTop);
  neck.lineTo(mid + 18, neckTop);
  neck.lineTo(mid + 26, footTop + 2);
  neck.lineTo(mid - 26, footTop + 2);
  neck.closeSubpath();
  QLinearGradient neckShade(mid - 26, 0, mid + 26, 0);
  neckShade.setColorAt(0, QColor(0x8a, 0x94, 0x9e));
  neckShade.setColorAt(0.5, QColor(0xb9, 0xc2, 0xca));
  neckShade.setColorAt(1, QColor(0x7a, 0x84, 0x8e));
  p.setPen(Qt::NoPen);
  p.fillPath(neck, neckShade);
  const QRectF foot(mid - 62, footTop, 124, 14);
  QLinearGradient footShade(foot.topLeft(), foot.bottomLeft());
  footShade.setColorAt(0, QColor(0xc4, 0xcc, 0xd3));
  footShade.setColorAt(1, QColor(0x7d, 0x87, 0x91));
  p.setBrush(footShade);
  p.drawRoundedRect(foot, 7, 7);

  // The case: a light bezel with a darker rim, the screen sunk into it.
  QLinearGradient shade(case_.topLeft(), case_.bottomLeft());
  shade.setColorAt(0, QColor(0xe4, 0xe9, 0xee));
  shade.setColorAt(1, QColor(0xae, 0xb8, 0xc2));
  p.setPen(QPen(QColor(0x6f, 0x7b, 0x87), 1));
  p.setBrush(shade);
  p.drawRoundedRect(case_.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
  p.setPen(QPen(QColor(0x5a, 0x65, 0x70), 1));
  p.setBrush(Qt::black);
  p.drawRect(QRectF(screen).adjusted(-1.5, -1.5, 1.5, 1.5));
  // The power light.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x4c, 0xc2, 0x5a));
  p.drawEllipse(QPointF(case_.right() - 16, case_.bottom() - 7), 2.2, 2.2);
}

}  // namespace dorix
