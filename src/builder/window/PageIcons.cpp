/*
 * Draws the wizard step icons with QPainter vector shapes instead of loading image files. Each
 * Draw function works in 32x32 logical units. DrawStep makes a transparent pixmap kSide*scale
 * pixels wide, scales the painter by scale and picks the drawing for the step. StepIcon puts the
 * drawings at scale 1 and scale 2 into one QIcon, and Qt chooses between them by the size and
 * pixel density it needs.
 */
#include "builder/window/PageIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace dorix {

namespace {

// This is the logical canvas side; at scale 2 the pixmap is 64x64.
constexpr int kSide = 32;

// Each painter draws on a 32x32 canvas; the caller scales it.
void DrawImages(QPainter& p) {
  p.setPen(QPen(QColor(0x3a, 0x6e, 0xa5), 1.5));
  p.setBrush(QColor(0xcf, 0xe6, 0xfa));
  p.drawRoundedRect(QRectF(3, 6, 26, 20), 2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xf2, 0xb6, 0x2b));
  // A filled circle of radius 3 sits in the frame's upper right, above the outline of the hills.
  p.drawEllipse(QPointF(22, 12), 3, 3);
  QPainterPath hills;
  hills.moveTo(4, 25);
  hills.lineTo(12, 14);
  hills.lineTo(18, 21);
  hills.lineTo(22, 17);
  hills.lineTo(28, 25);
  hills.closeSubpath();
  p.setBrush(QColor(0x3c, 0x8d, 0x3f));
  p.drawPath(hills);
}

void DrawMusic(QPainter& p) {
  const QColor ink(0x6a, 0x3d, 0x9a);
  // Flat caps end the stems exactly at their end points, with no rounded overhang.
  p.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(12, 23), QPointF(12, 6));
  p.drawLine(QPointF(25, 20), QPointF(25, 4));
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  QPainterPath beam;
  // The beam reaches 1.25 past each stem (12 - 1.25 = 10.75, 25 + 1.25 = 26.25), which is half the
  // 2.5 pen width, so it covers both stems' outer edges.
  beam.moveTo(10.75, 5);
  beam.lineTo(26.25, 2);
  beam.lineTo(26.25, 7);
  beam.lineTo(10.75, 10);
  beam.closeSubpath();
  p.drawPath(beam);
  // The note heads are ellipses 9 wide and 7 high, centred near the stems' lower ends.
  p.drawEllipse(QPointF(8.5, 24), 4.5, 3.5);
  p.drawEllipse(QPointF(21.5, 21), 4.5, 3.5);
}

void DrawEffects(QPainter& p) {
  // Half old picture, half new, with a wipe edge between them.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2b, 0x4c, 0x7e));
  // The left rect spans x 3 to 17 and the right one x 17 to 29, so they meet on the line drawn at
  // x = 17.
  p.drawRect(QRectF(3, 6, 14, 20));
  p.setBrush(QColor(0xf5, 0x9e, 0x3d));
  p.drawRect(QRectF(17, 6, 12, 20));
  p.setPen(QPen(Qt::white, 2));
  p.drawLine(QPointF(17, 6), QPointF(17, 26));
  p.setPen(QPen(QColor(0xff, 0xf1, 0x76), 1.5));
  // Eight rays at 45 degree steps run from radius 2 to radius 5 around (24, 12); for example i = 0
  // draws from (26, 12) to (29, 12).
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    p.drawLine(QPointF(24 + 2 * std::cos(a), 12 + 2 * std::sin(a)),
               QPointF(24 + 5 * std::cos(a), 12 + 5 * std::sin(a)));
  }
}

void DrawOptions(QPainter& p) {
  // Three sliders.
  const QColor rail(0x5d, 0x6d, 0x7e);
  const QColor knob(0x3a, 0x6e, 0xa5);
  const double knobs[] = {10, 22, 15};
  for (int i = 0; i < 3; ++i) {
    // The rails lie at y = 8, 16 and 24.
    const double y = 8 + i * 8;
    p.setPen(QPen(rail, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, y), QPointF(28, y));
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(knob);
    // Each knob is 6x7 and centred on its rail; for example the first one is QRectF(7, 4.5, 6, 7).
    p.drawRoundedRect(QRectF(knobs[i] - 3, y - 3.5, 6, 7), 1.5, 1.5);
  }
}

void DrawBuild(QPainter& p) {
  // A parcel: the saver packed for installing.
  p.setPen(QPen(QColor(0x7a, 0x4e, 0x1f), 1.5));
  p.setBrush(QColor(0xd9, 0xa4, 0x65));
  p.drawRect(QRectF(5, 12, 22, 16));
  p.setBrush(QColor(0xe9, 0xbf, 0x86));
  QPainterPath lid;
  lid.moveTo(5, 12);
  lid.lineTo(9, 5);
  lid.lineTo(23, 5);
  lid.lineTo(27, 12);
  lid.closeSubpath();
  p.drawPath(lid);
  p.setPen(QPen(QColor(0x3a, 0x6e, 0xa5), 3));
  // The 3 wide band runs down the centre from the lid's top edge to the box's bottom edge.
  p.drawLine(QPointF(16, 5), QPointF(16, 28));
}

QPixmap DrawStep(WizardStep step, int scale) {
  // At scale 2 this pixmap is 64x64, and the painter's scale maps the 32 unit drawing onto it.
  QPixmap pixmap(kSide * scale, kSide * scale);
  // The fill makes everything outside the shapes transparent.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(scale, scale);
  switch (step) {
    case WizardStep::Images:
      DrawImages(p);
      break;
    case WizardStep::Music:
      DrawMusic(p);
      break;
    case WizardStep::Effects:
      DrawEffects(p);
      break;
    case WizardStep::Options:
      DrawOptions(p);
      break;
    case WizardStep::Build:
      DrawBuild(p);
      break;
  }
  return pixmap;
}

}  // namespace

QIcon StepIcon(WizardStep step) {
  QIcon icon;
  // Both sizes go into one icon so it stays sharp at twice the density.
  icon.addPixmap(DrawStep(step, 1));
  icon.addPixmap(DrawStep(step, 2));
  return icon;
}

}  // namespace dorix
