/*
 * Paints the about picture into a transparent pixmap: two tilted, shadowed slides, each framing a
 * landscape of sky gradient, glowing sun and two hill ridges. DrawAboutPicture calls DrawSlide
 * once per slide. DrawSlide clips to the slide's inner area and calls DrawScene for dusk, then
 * calls it again for day under a slanted clip when wipe is above 0.
 */
#include "settingsdialog/AboutPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace dorix {

namespace {

// A ridge across r from the left edge to the right one; heights are fractions of r.
QPainterPath Ridge(const QRectF& r, qreal left, qreal bend1, qreal bend2, qreal right) {
  // Maps fractions of r to points: with r at (0, 0) sized 100 by 50, a left of 0.70 starts the
  // ridge at (0, 35), and the path then closes along r's bottom.
  const auto at = [&r](qreal fx, qreal fy) {
    return QPointF(r.left() + r.width() * fx, r.top() + r.height() * fy);
  };
  QPainterPath ridge;
  ridge.moveTo(at(0, left));
  ridge.cubicTo(at(0.3, bend1), at(0.6, bend2), at(1, right));
  ridge.lineTo(r.bottomRight());
  ridge.lineTo(r.bottomLeft());
  ridge.closeSubpath();
  return ridge;
}

void DrawHills(QPainter& p, const QRectF& r, const QColor& near, const QColor& far) {
  // The far ridge is filled first, so the near one, lower on the slide, covers it.
  p.fillPath(Ridge(r, 0.70, 0.50, 0.78, 0.58), far);
  p.fillPath(Ridge(r, 0.85, 0.68, 0.95, 0.78), near);
}

void DrawScene(QPainter& p, const QRectF& r, bool day) {
  QLinearGradient sky(r.topLeft(), r.bottomLeft());
  sky.setColorAt(0, day ? QColor(0x4f, 0x9d, 0xe0) : QColor(0x2b, 0x2f, 0x5c));
  sky.setColorAt(0.7, day ? QColor(0xbf, 0xe3, 0xf7) : QColor(0xe8, 0x8a, 0x4f));
  p.fillRect(r, sky);
  const QPointF sun(r.left() + r.width() * (day ? 0.72 : 0.35), r.top() + r.height() * (day ? 0.25 : 0.55));
  const qreal radius = r.width() * (day ? 0.11 : 0.14);
  // The glow fades to transparent at 2.2 radii, and the hills drawn after it cover its lower part.
  QRadialGradient glow(sun, radius * 2.2);
  glow.setColorAt(0, day ? QColor(255, 250, 210) : QColor(255, 214, 120));
  glow.setColorAt(0.45, day ? QColor(255, 240, 170, 200) : QColor(255, 170, 90, 180));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(sun, radius * 2.2, radius * 2.2);
  DrawHills(p, r, day ? QColor(0x3f, 0x8f, 0x4a) : QColor(0x3a, 0x2c, 0x44),
            day ? QColor(0x7c, 0xb8, 0x6a) : QColor(0x6b, 0x43, 0x5a));
}

void DrawSlide(QPainter& p, const QRectF& frame, qreal angle, qreal wipe) {
  // Save and restore keep this slide's rotation, brush and clip from reaching the next slide.
  p.save();
  p.translate(frame.center());
  p.rotate(angle);
  const QRectF box(-frame.width() / 2, -frame.height() / 2, frame.width(), frame.height());
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawRoundedRect(box.translated(2, 3), 4, 4);
  p.setBrush(QColor(0xfb, 0xfb, 0xf8));
  p.drawRoundedRect(box, 4, 4);
  const qreal border = frame.width() * 0.07;
  const QRectF inner = box.adjusted(border, border, -border, -border);
  p.setClipRect(inner);
  DrawScene(p, inner, false);
  if (wipe > 0) {
    // The day scene comes in from the right behind a slanted edge.
    const qreal x = inner.right() - inner.width() * wipe;
    QPainterPath edge;
    edge.moveTo(x + inner.width() * 0.15, inner.top());
    edge.lineTo(inner.right(), inner.top());
    edge.lineTo(inner.bottomRight());
    edge.lineTo(x - inner.width() * 0.15, inner.bottom());
    edge.closeSubpath();
    p.setClipPath(edge, Qt::IntersectClip);
    DrawScene(p, inner, true);
    p.setClipping(false);
    p.setPen(QPen(QColor(255, 255, 255, 210), frame.width() * 0.02));
    p.drawLine(QPointF(x + inner.width() * 0.15, inner.top()),
               QPointF(x - inner.width() * 0.15, inner.bottom()));
  }
  p.restore();
}

}  // namespace

QPixmap DrawAboutPicture(QSize size, qreal dpr) {
  // The pixmap holds size times dpr device pixels, so 128 at ratio 2 gives 256; once the ratio is
  // set, the painter works in size's units.
  QPixmap pixmap(size * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal w = size.width();
  const qreal h = size.height();
  DrawSlide(p, QRectF(w * 0.06, h * 0.10, w * 0.70, h * 0.56), -9, 0);
  DrawSlide(p, QRectF(w * 0.22, h * 0.32, w * 0.72, h * 0.58), 5, 0.5);
  return pixmap;
}

}  // namespace dorix
