/*
 * Replays metafile drawing commands onto a QImage through one QPainter. Each drawing call maps
 * logical coordinates with LogicalToOutput (world transform, then the mapping mode's page scale
 * and origins, then deviceToOutput_). It then paints at once through Draw, or, between BeginPath
 * and EndPath, appends to path_ in output pixels for a later FinishPath or SelectClipPath. Drawing
 * attributes live in the State s_, which SaveDC copies onto saved_ and RestoreDC brings back
 * before reapplying the clip. Selected objects are copied into s_, so deleting one leaves the
 * current pen, brush or font in place.
 */
#include "media/GdiPlayer.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace dorix {

namespace {

// Qt's rasteriser works in fixed point, and flattens curves and dashes into pieces
// by their length even where they lie far off the picture. Shapes reaching further
// out than this many picture sizes (or this many pixels for small pictures) are
// hostile or broken and are not drawn at all.
constexpr double kFarFactor = 64;
// Floor for the far bound in Drawable, so small images still get 65536 pixels of room.
constexpr double kMinFar = 1 << 16;
// Text advances past this are damage, not layout.
constexpr double kMaxAdvance = 1 << 24;
// SaveDC silently drops saves beyond this depth.
constexpr size_t kMaxSavedStates = 4096;
// Text caps the font's pixel size here.
constexpr double kMaxFontPixels = 4096;
constexpr qsizetype kMaxTextChars = 8192;
// A cell height includes the font's internal leading; character height is about this much of it.
constexpr double kCharPerCellHeight = 0.85;
// Used when the font height is zero, in device units, scaled by deviceToOutput_'s vertical factor.
constexpr double kDefaultFontDevicePixels = 12;

// taHorizontal and taVertical are masks that Text applies before comparing with the other values.
enum TextAlign : uint32_t {
  taUpdateCp = 1,
  taHorizontal = 6,
  taRight = 2,
  taCenter = 6,
  taVertical = 24,
  taBottom = 8,
  taBaseline = 24,
};

// Stock numbers as SelectStockObject receives them, after the high bit is cleared.
enum StockObject : uint32_t {
  whiteBrush = 0,
  ltGrayBrush,
  grayBrush,
  dkGrayBrush,
  blackBrush,
  nullBrush,
  whitePen,
  blackPen,
  nullPen,
  oemFixedFont = 10,
  defaultGuiFont = 17,
  dcBrush = 18,
  dcPen = 19,
};

// Blit and PatBlt switch on these codes; any other code takes their default branch.
enum RasterOp : uint32_t {
  ropSrcCopy = 0x00CC0020,
  ropSrcPaint = 0x00EE0086,
  ropSrcAnd = 0x008800C6,
  ropSrcInvert = 0x00660046,
  ropNotSrcCopy = 0x00330008,
  ropPatCopy = 0x00F00021,
  ropPatInvert = 0x005A0049,
  ropDstInvert = 0x00550009,
  ropBlackness = 0x00000042,
  ropWhiteness = 0x00FF0062,
};

// SetWorldTransform and Blit reject a transform with any NaN or infinite coefficient.
bool Finite(const QTransform& t) {
  return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
         std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

// The geometric mean of the axis scales: a 2 by 8 scale has determinant 16 and gives 4. Pen widths
// scale by it.
double Scale(const QTransform& t) {
  return std::sqrt(std::abs(t.determinant()));
}

// Hatch indices 0..5 map to Qt patterns; any other value fills solid.
Qt::BrushStyle HatchStyle(int hatch) {
  static constexpr Qt::BrushStyle kStyles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                               Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  return hatch >= 0 && hatch < 6 ? kStyles[hatch] : Qt::SolidPattern;
}

// Angle of a point as seen from the centre of box, in the ellipse's own parameter
// (what QPainterPath::arcTo takes), degrees counter-clockwise on screen.
double EllipseAngle(const QRectF& box, QPointF p) {
  const QPointF c = box.center();
  // The tiny floor keeps a flat box from dividing by zero.
  const double rx = std::max(box.width() / 2, 1e-9), ry = std::max(box.height() / 2, 1e-9);
  // y is negated because screen y grows downward; the top point of the box gives 90.
  return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / M_PI;
}

}  // namespace

// The painter stays open on the image for the player's lifetime, and OutOfTime measures from
// construction.
GdiPlayer::GdiPlayer(QImage& image, const QTransform& deviceToOutput, QSizeF devicePerMm, int timeLimitMs)
    : image_(image),
      painter_(&image),
      deviceToOutput_(deviceToOutput),
      devicePerMm_(devicePerMm),
      timeLimitMs_(timeLimitMs) {
  painter_.setRenderHint(QPainter::Antialiasing);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform);
  clock_.start();
}

void GdiPlayer::SetWindowExt(QSizeF e) {
  // A zero extent is ignored because LogicalToOutput divides by the window extent.
  if (e.width() != 0 && e.height() != 0) s_.windowExt = e;
}

void GdiPlayer::SetViewportExt(QSizeF e) {
  if (e.width() != 0 && e.height() != 0) s_.viewportExt = e;
}

void GdiPlayer::ScaleWindowExt(double xNum, double xDen, double yNum, double yDen) {
  // Goes through SetWindowExt, so a zero numerator also leaves the extent unchanged.
  if (xDen != 0 && yDen != 0)
    SetWindowExt({s_.windowExt.width() * xNum / xDen, s_.windowExt.height() * yNum / yDen});
}

void GdiPlayer::ScaleViewportExt(double xNum, double xDen, double yNum, double yDen) {
  if (xDen != 0 && yDen != 0)
    SetViewportExt({s_.viewportExt.width() * xNum / xDen, s_.viewportExt.height() * yNum / yDen});
}

void GdiPlayer::SetWorldTransform(const QTransform& t) {
  // Singular or non-finite transforms are ignored, keeping the world part usable.
  if (Finite(t) && t.determinant() != 0) s_.world = t;
}

void GdiPlayer::ModifyWorldTransform(const QTransform& t, int mode) {
  // 1 resets to identity, 2 applies t before the current transform, 3 after it, 4 replaces it;
  // other modes do nothing.
  switch (mode) {
    case 1:
      s_.world = QTransform();
      break;
    case 2:
      SetWorldTransform(t * s_.world);
      break;
    case 3:
      SetWorldTransform(s_.world * t);
      break;
    case 4:
      SetWorldTransform(t);
      break;
  }
}

QTransform GdiPlayer::LogicalToOutput() const {
  double sx = 1, sy = 1;
  // Millimetres per unit times device pixels per millimetre; sy is negative so y grows upward.
  // With mmLoMetric at 4 px/mm, one unit is 0.4 px.
  const auto metric = [&](double mmPerUnit) {
    sx = mmPerUnit * devicePerMm_.width();
    sy = -mmPerUnit * devicePerMm_.height();
  };
  // mmText keeps 1 and 1.
  switch (s_.mapMode) {
    case mmLoMetric:
      metric(0.1);
      break;
    case mmHiMetric:
      metric(0.01);
      break;
    case mmLoEnglish:
      metric(0.254);
      break;
    case mmHiEnglish:
      metric(0.0254);
      break;
    case mmTwips:
      metric(25.4 / 1440);
      break;
    case mmIsotropic:
    case mmAnisotropic:
      // Viewport over window extent; viewport 100 over window 1000 gives 0.1.
      sx = s_.viewportExt.width() / s_.windowExt.width();
      sy = s_.viewportExt.height() / s_.windowExt.height();
      if (s_.mapMode == mmIsotropic) {
        // Both axes take the smaller magnitude but keep their own signs: 0.5 and -0.2 become 0.2
        // and -0.2.
        const double m = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
      }
      break;
  }
  // Maps windowOrg onto viewportOrg.
  const QTransform page(sx, 0, 0, sy, s_.viewportOrg.x() - s_.windowOrg.x() * sx,
                        s_.viewportOrg.y() - s_.windowOrg.y() * sy);
  // Points go through world, then page, then deviceToOutput_.
  return s_.world * page * deviceToOutput_;
}

// ---- objects ----

void GdiPlayer::CreateObjectAt(uint32_t index, const GdiObject& object) {
  // Overwrites any object already in the slot and leaves nextSlot_ and freeSlots_ untouched.
  objects_[index] = object;
}

void GdiPlayer::CreateObject(const GdiObject& object) {
  // Takes the lowest freed slot, since the set is ordered, or else the next never-used number.
  uint32_t slot;
  if (freeSlots_.empty()) {
    slot = nextSlot_++;
  } else {
    slot = *freeSlots_.begin();
    freeSlots_.erase(freeSlots_.begin());
  }
  objects_[slot] = object;
}

const GdiObject* GdiPlayer::Object(uint32_t index) const {
  const auto it = objects_.find(index);
  return it == objects_.end() ? nullptr : &it->second;
}

void GdiPlayer::SelectObject(uint32_t index) {
  // The high bit marks a stock object.
  if (index & 0x80000000u) return SelectStockObject(index & 0x7fffffffu);
  const GdiObject* o = Object(index);
  // Unknown indices are ignored.
  if (!o) return;
  switch (o->kind) {
    case GdiObject::Pen:
      s_.pen = o->pen;
      break;
    case GdiObject::Brush:
      s_.brush = o->brush;
      break;
    case GdiObject::Font:
      s_.font = o->font;
      break;
    case GdiObject::Other:
      break;
  }
}

void GdiPlayer::SelectStockObject(uint32_t stock) {
  static const QColor kBrushes[] = {Qt::white, QColor(0xc0, 0xc0, 0xc0), QColor(0x80, 0x80, 0x80),
                                    QColor(0x40, 0x40, 0x40), Qt::black};
  // Stock numbers 0 to 4 index kBrushes directly.
  if (stock <= blackBrush) {
    s_.brush = GdiBrush{GdiBrush::Solid, kBrushes[stock]};
  } else if (stock == nullBrush) {
    s_.brush = GdiBrush{GdiBrush::Null};
  } else if (stock == whitePen || stock == blackPen || stock == dcPen) {
    s_.pen = GdiPen{};
    s_.pen.color = stock == whitePen ? Qt::white : Qt::black;
  } else if (stock == nullPen) {
    s_.pen = GdiPen{GdiPen::Null};
  } else if (stock >= oemFixedFont && stock <= defaultGuiFont) {
    s_.font = GdiFont{};
  } else if (stock == dcBrush) {
    s_.brush = GdiBrush{};
  }
}

void GdiPlayer::DeleteObject(uint32_t index) {
  // Only slots below nextSlot_ are recycled; slots set by CreateObjectAt beyond it are just
  // removed, and a missing index adds nothing.
  if (objects_.erase(index) && index < nextSlot_) freeSlots_.insert(index);
}

// ---- drawing ----

bool GdiPlayer::Drawable(const QRectF& r) const {
  // A 2000-pixel image allows 128000 pixels; a 500-pixel one gets the 65536 floor.
  const double far = std::max(kMinFar, kFarFactor * std::max(image_.width(), image_.height()));
  return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) &&
         std::isfinite(r.bottom()) && std::abs(r.left()) < far && std::abs(r.right()) < far &&
         std::abs(r.top()) < far && std::abs(r.bottom()) < far;
}
QPen GdiPlayer::OutputPen() const {
  const GdiPen& p = s_.pen;
  if (p.style == GdiPen::Null) return Qt::NoPen;
  // The logical width is scaled by the mean scale of the full transform.
  double width = p.width * Scale(LogicalToOutput());
  if (!std::isfinite(width) || width < 1) width = 0;  // cosmetic: one pixel whatever the scale
  // Capped at twice the image's larger side.
  width = std::min(width, 2.0 * std::max(image_.width(), image_.height()));
  static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                             Qt::DashDotDotLine};
  // Out-of-range styles, InsideFrame among them, draw solid.
  const Qt::PenStyle style = p.style >= 0 && p.style <= GdiPen::DashDotDot ? kStyles[p.style] : Qt::SolidLine;
  return QPen(p.color, width, style, p.cap, p.join);
}

QBrush GdiPlayer::OutputBrush(const GdiBrush& b) const {
  switch (b.style) {
    case GdiBrush::Null:
      return Qt::NoBrush;
    case GdiBrush::Hatched:
      return QBrush(b.color, HatchStyle(b.hatch));
    case GdiBrush::Pattern:
      // An empty pattern falls back to the solid colour.
      if (!b.pattern.isNull()) return QBrush(b.pattern);
      return QBrush(b.color);
    default:
      return QBrush(b.color);
  }
}

void GdiPlayer::Draw(QPainterPath path, bool fill, bool stroke) {
  // The path is already in output pixels.
  if (!Drawable(path.controlPointRect())) return;
  path.setFillRule(s_.winding ? Qt::WindingFill : Qt::OddEvenFill);
  painter_.setBackgroundMode(s_.bkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
  painter_.setBackground(s_.bkColor);
  if (fill && s_.brush.style != GdiBrush::Null) painter_.fillPath(path, OutputBrush(s_.brush));
  if (stroke && s_.pen.style != GdiPen::Null) painter_.strokePath(path, OutputPen());
}

void GdiPlayer::Add(const QPainterPath& logical, bool fill, bool stroke) {
  // The transform current at this call is used, so later mapping changes do not affect what is
  // already in path_.
  const QPainterPath output = LogicalToOutput().map(logical);
  // Inside a path bracket shapes only accumulate; FinishPath decides later whether to fill or
  // stroke.
  if (pathOpen_)
    path_.addPath(output);
  else
    Draw(output, fill, stroke);
}

void GdiPlayer::MoveTo(QPointF p) {
  s_.current = p;
  if (pathOpen_) path_.moveTo(LogicalToOutput().map(p));
}

void GdiPlayer::LineTo(QPointF p) {
  Polyline(QPolygonF{p}, true);
}

void GdiPlayer::Polyline(const QPolygonF& points, bool fromCurrent) {
  if (points.isEmpty()) return;
  const QTransform t = LogicalToOutput();
  if (pathOpen_ && fromCurrent) {
    // An empty open path first gets a move to the current position, so the first line has a start.
    if (path_.elementCount() == 0) path_.moveTo(t.map(s_.current));
    for (const QPointF& p : points) path_.lineTo(t.map(p));
  } else {
    QPainterPath line;
    // With fromCurrent every point is a line end; without it the first point is only the start.
    line.moveTo(fromCurrent ? s_.current : points.front());
    for (qsizetype i = fromCurrent ? 0 : 1; i < points.size(); ++i) line.lineTo(points[i]);
    Add(line, false, true);
  }
  // Only the fromCurrent form moves the current position.
  if (fromCurrent) s_.current = points.back();
}

void GdiPlayer::PolyPolygon(const std::vector<QPolygonF>& polygons) {
  QPainterPath path;
  for (const QPolygonF& p : polygons) {
    // Empty polygons are skipped; each one is closed so its stroke joins the end to the start.
    if (p.isEmpty()) continue;
    path.addPolygon(p);
    path.closeSubpath();
  }
  Add(path, true, true);
}

void GdiPlayer::PolyPolyline(const std::vector<QPolygonF>& lines) {
  QPainterPath path;
  for (const QPolygonF& p : lines)
    if (!p.isEmpty()) path.addPolygon(p);
  Add(path, false, true);
}

void GdiPlayer::PolyBezier(const QPolygonF& points, bool fromCurrent) {
  // Each curve takes three points after a start: 3 from the current position, otherwise 4. With 8
  // points and no current start, two curves are drawn and the last point is dropped.
  const qsizetype first = fromCurrent ? 0 : 1;
  if (points.size() < first + 3) return;
  QPainterPath path;
  path.moveTo(fromCurrent ? s_.current : points.front());
  for (qsizetype i = first; i + 2 < points.size(); i += 3)
    path.cubicTo(points[i], points[i + 1], points[i + 2]);
  if (pathOpen_ && fromCurrent) {
    if (path_.elementCount() == 0) path_.moveTo(LogicalToOutput().map(s_.current));
    // connectPath continues the open figure instead of starting a new one.
    path_.connectPath(LogicalToOutput().map(path));
  } else {
    Add(path, false, true);
  }
  if (fromCurrent) s_.current = path.currentPosition();
}

void GdiPlayer::Rectangle(const QRectF& r) {
  QPainterPath path;
  // Normalized so that negative widths or heights still draw.
  path.addRect(r.normalized());
  Add(path, true, true);
}

void GdiPlayer::RoundRect(const QRectF& r, QSizeF corner) {
  QPainterPath path;
  // The corner size gives full diameters, halved into radii.
  path.addRoundedRect(r.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
  Add(path, true, true);
}

void GdiPlayer::Ellipse(const QRectF& r) {
  QPainterPath path;
  path.addEllipse(r.normalized());
  Add(path, true, true);
}

void GdiPlayer::ArcShape(ArcKind kind, const QRectF& rawBox, QPointF start, QPointF end) {
  const QRectF box = rawBox.normalized();
  // Angles of the radials through start and end.
  const double a0 = EllipseAngle(box, start), a1 = EllipseAngle(box, end);
  // The direction is the one seen on the device, so a mirroring mapping turns it.
  const bool clockwise = s_.clockwise != (LogicalToOutput().determinant() < 0);
  double sweep = a1 - a0;
  // Sweep is forced into (-360, 0) clockwise or (0, 360] counter-clockwise, so equal angles give a
  // full ellipse and 90 to 0 counter-clockwise gives 270.
  if (clockwise) {
    if (sweep >= 0) sweep -= 360;
  } else if (sweep <= 0) {
    sweep += 360;
  }
  QPainterPath path;
  // A pie starts at the centre so closing it draws both radii.
  if (kind == Pie) {
    path.moveTo(box.center());
    path.arcTo(box, a0, sweep);
    path.closeSubpath();
  } else {
    path.arcMoveTo(box, a0);
    // ArcTo draws a line from the current position to the arc start, then the arc.
    if (kind == ArcTo) {
      QPainterPath lead;
      lead.moveTo(s_.current);
      lead.lineTo(path.currentPosition());
      lead.arcTo(box, a0, sweep);
      path = lead;
    } else {
      path.arcTo(box, a0, sweep);
    }
    // A chord closes with a straight line between the arc ends.
    if (kind == Chord) path.closeSubpath();
  }
  const bool closed = kind == Chord || kind == Pie;
  // Only ArcTo joins an open path; the other kinds go through Add.
  if (pathOpen_ && kind == ArcTo) {
    if (path_.elementCount() == 0) path_.moveTo(LogicalToOutput().map(s_.current));
    path_.connectPath(LogicalToOutput().map(path));
  } else {
    Add(path, closed, true);
  }
  if (kind == ArcTo) s_.current = path.currentPosition();
}

void GdiPlayer::AngleArc(QPointF center, double radius, double startDeg, double sweepDeg) {
  // Non-finite input is rejected; the sweep is held to ten turns in either direction.
  if (!std::isfinite(radius) || !std::isfinite(startDeg) || !std::isfinite(sweepDeg)) return;
  const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
  QPainterPath path;
  path.moveTo(s_.current);
  QPainterPath arc;
  // A scratch path finds the arc's start point.
  arc.arcMoveTo(box, startDeg);
  path.lineTo(arc.currentPosition());
  path.arcTo(box, startDeg, std::clamp(sweepDeg, -3600.0, 3600.0));
  if (pathOpen_) {
    if (path_.elementCount() == 0) path_.moveTo(LogicalToOutput().map(s_.current));
    path_.connectPath(LogicalToOutput().map(path));
  } else {
    Add(path, false, true);
  }
  s_.current = path.currentPosition();
}

void GdiPlayer::SetPixel(QPointF p, QColor c) {
  // One logical unit cell, mapped to output, widened to at least one output pixel.
  QRectF r = LogicalToOutput().mapRect(QRectF(p, QSizeF(1, 1)));
  if (!Drawable(r)) return;
  r.setSize(r.size().expandedTo(QSizeF(1, 1)));
  painter_.fillRect(r, c);
}

void GdiPlayer::Text(QPointF reference, const QString& text, const GdiTextOptions& options) {
  // Fonts need the toolkit's font database, which only an application provides.
  if (!QGuiApplication::instance() || text.isEmpty()) return;
  // Each character is placed on its own; past this a record is hostile, not text.
  if (text.size() > kMaxTextChars) return;
  const QTransform t = LogicalToOutput();
  // With the update-current-position flag set, the given reference is ignored.
  const QPointF ref = (s_.textAlign & taUpdateCp) ? s_.current : reference;
  const QPointF origin = t.map(ref);
  // Separate axis scales: x for advances, y for font height.
  const double scaleX = std::hypot(t.m11(), t.m12()), scaleY = std::hypot(t.m21(), t.m22());
  const double h = s_.font.height;
  // Negative heights are character heights; positive ones are cell heights times 0.85; h = 20 with
  // scaleY 2 gives 34 px.
  double pixels = h < 0 ? -h * scaleY
                  : h > 0
                      ? h * scaleY * kCharPerCellHeight
                      : kDefaultFontDevicePixels * std::hypot(deviceToOutput_.m21(), deviceToOutput_.m22());
  // Text under half a pixel is skipped.
  if (!std::isfinite(pixels) || !Drawable(QRectF(origin, QSizeF(1, 1))) || pixels < 0.5) return;
  pixels = std::min(pixels, kMaxFontPixels);

  QFont font(s_.font.face.isEmpty() ? QStringLiteral("Sans Serif") : s_.font.face);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  // Weight is clamped to 100..900 and rounded to the nearest hundred: 449 becomes 400, 450 becomes
  // 500.
  font.setWeight(static_cast<QFont::Weight>((std::clamp(s_.font.weight, 100, 900) + 50) / 100 * 100));
  font.setItalic(s_.font.italic);
  font.setUnderline(s_.font.underline);
  font.setStrikeOut(s_.font.strikeOut);
  const QFontMetricsF metrics(font);

  std::vector<double> advances(text.size());
  double total = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Record advances are scaled into output pixels; characters beyond them take the font's own
    // advance.
    advances[i] = i < static_cast<qsizetype>(options.dx.size()) ? options.dx[i] * scaleX
                                                                : metrics.horizontalAdvance(text[i]);
    // Damaged advances count as zero.
    if (!std::isfinite(advances[i]) || std::abs(advances[i]) > kMaxAdvance) advances[i] = 0;
    total += advances[i];
  }
  double x0 = 0;
  if ((s_.textAlign & taHorizontal) == taCenter)
    x0 = -total / 2;
  else if ((s_.textAlign & taHorizontal) == taRight)
    x0 = -total;
  // By default the reference is the top, so the baseline lies an ascent below it.
  double baseline = metrics.ascent();
  if ((s_.textAlign & taVertical) == taBaseline)
    baseline = 0;
  else if ((s_.textAlign & taVertical) == taBottom)
    baseline = -metrics.descent();

  // Save and restore keep the clip, transform, font and pen from leaking into later drawing.
  painter_.save();
  if (options.rect) {
    const QRectF box = t.mapRect(options.rect->normalized());
    if (Drawable(box)) {
      if (options.opaque) painter_.fillRect(box, s_.bkColor);
      if (options.clipped) painter_.setClipRect(box, Qt::IntersectClip);
    }
  }
  painter_.translate(origin);
  // Escapement is counter-clockwise in tenths of a degree; Qt's rotate turns clockwise on screen,
  // hence the sign.
  painter_.rotate(-s_.font.escapement / 10.0);
  if (s_.bkOpaque)
    painter_.fillRect(QRectF(x0, baseline - metrics.ascent(), total, metrics.ascent() + metrics.descent()),
                      s_.bkColor);
  painter_.setFont(font);
  painter_.setPen(s_.textColor);
  // Without advances Qt lays out the whole string; with them each character is placed on its own.
  if (options.dx.empty()) {
    painter_.drawText(QPointF(x0, baseline), text);
  } else {
    double x = x0;
    for (qsizetype i = 0; i < text.size(); ++i) {
      painter_.drawText(QPointF(x, baseline), QString(text[i]));
      x += advances[i];
    }
  }
  painter_.restore();
  // The total advance goes back to logical x: 60 px at scaleX 2 moves 30 units.
  if ((s_.textAlign & taUpdateCp) && scaleX > 0) s_.current = ref + QPointF(total / scaleX, 0);
}

void GdiPlayer::Blit(const QRectF& dest, const QImage& image, const QRectF& source, uint32_t rop) {
  if (image.isNull() || source.width() == 0 || source.height() == 0 || dest.width() == 0 ||
      dest.height() == 0)
    return;
  // Source coordinates are moved and scaled onto dest, then mapped to output; a source 10 wide
  // into dest 20 doubles it.
  const QTransform t = QTransform::fromTranslate(-source.x(), -source.y()) *
                       QTransform::fromScale(dest.width() / source.width(), dest.height() / source.height()) *
                       QTransform::fromTranslate(dest.x(), dest.y()) * LogicalToOutput();
  if (!Finite(t) || !Drawable(t.mapRect(source))) return;
  painter_.save();
  painter_.setTransform(t);
  // Other codes, SrcCopy among them, draw with normal composition.
  switch (rop) {
    case ropSrcPaint:
      painter_.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
      break;
    case ropSrcAnd:
      painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
      break;
    case ropSrcInvert:
      painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      break;
    case ropNotSrcCopy:
      painter_.setCompositionMode(QPainter::RasterOp_NotSource);
      break;
    default:
      break;
  }
  // The source rectangle is drawn at its own coordinates because t already carries it to dest.
  painter_.drawImage(source, image, source);
  painter_.restore();
}

void GdiPlayer::PatBlt(const QRectF& dest, uint32_t rop) {
  QPainterPath logical;
  logical.addRect(dest.normalized());
  const QPainterPath path = LogicalToOutput().map(logical);
  if (!Drawable(path.controlPointRect())) return;
  painter_.save();
  switch (rop) {
    // Blackness and whiteness ignore the brush.
    case ropBlackness:
      painter_.fillPath(path, Qt::black);
      break;
    case ropWhiteness:
      painter_.fillPath(path, Qt::white);
      break;
    case ropDstInvert:
      // NotDestination inverts what lies beneath, whatever the fill colour.
      painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
      painter_.fillPath(path, Qt::black);
      break;
    case ropPatInvert:
      painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter_.fillPath(path, OutputBrush(s_.brush));
      break;
    default:
      // PatCopy and unknown codes fill with the current brush.
      painter_.fillPath(path, OutputBrush(s_.brush));
      break;
  }
  painter_.restore();
}

void GdiPlayer::FillRegion(const QRegion& deviceRegion, const GdiBrush& brush) {
  QPainterPath path;
  path.addRegion(deviceRegion);
  // The region is already in device units, so only deviceToOutput_ applies.
  path = deviceToOutput_.map(path);
  if (Drawable(path.controlPointRect())) painter_.fillPath(path, OutputBrush(brush));
}

// ---- paths ----

void GdiPlayer::BeginPath() {
  // Any unfinished path is discarded.
  path_ = QPainterPath();
  pathOpen_ = true;
}

void GdiPlayer::AbortPath() {
  path_ = QPainterPath();
  pathOpen_ = false;
}

void GdiPlayer::CloseFigure() {
  if (pathOpen_) path_.closeSubpath();
}

// Closes the bracket even without EndPath, then draws and clears the path.
void GdiPlayer::FinishPath(bool fill, bool stroke) {
  pathOpen_ = false;
  Draw(path_, fill, stroke);
  path_ = QPainterPath();
}

void GdiPlayer::SelectClipPath(int mode) {
  pathOpen_ = false;
  QPainterPath bounded;
  // Clipped to the image before becoming a polygon, so the region stays within the image.
  bounded.addRect(image_.rect());
  path_.setFillRule(s_.winding ? Qt::WindingFill : Qt::OddEvenFill);
  if (Drawable(path_.controlPointRect()))
    CombineClip(QRegion(path_.intersected(bounded).toFillPolygon().toPolygon(), path_.fillRule()), mode);
  path_ = QPainterPath();
}

// ---- clipping and saved states ----

void GdiPlayer::CombineClip(const QRegion& region, int mode) {
  // With no clip the whole image is the start, so rgnDiff yields the image minus the region.
  QRegion clip = s_.clip ? *s_.clip : QRegion(image_.rect());
  switch (mode) {
    case rgnAnd:
      clip &= region;
      break;
    case rgnOr:
      clip |= region;
      break;
    case rgnXor:
      clip ^= region;
      break;
    case rgnDiff:
      clip -= region;
      break;
    case rgnCopy:
      clip = region;
      break;
    default:
      // Unknown modes leave the clip unchanged.
      return;
  }
  s_.clip = clip;
  ApplyClip();
}

void GdiPlayer::ApplyClip() {
  if (s_.clip)
    painter_.setClipRegion(*s_.clip);
  else
    painter_.setClipping(false);
}

void GdiPlayer::IntersectClipRect(const QRectF& r) {
  const QRectF box = LogicalToOutput().mapRect(r.normalized());
  // toAlignedRect rounds outward to whole pixels.
  if (Drawable(box)) CombineClip(QRegion(box.toAlignedRect()), rgnAnd);
}

void GdiPlayer::ExcludeClipRect(const QRectF& r) {
  const QRectF box = LogicalToOutput().mapRect(r.normalized());
  if (Drawable(box)) CombineClip(QRegion(box.toAlignedRect()), rgnDiff);
}

void GdiPlayer::SelectClipRegion(const QRegion* deviceRegion, int mode) {
  if (!deviceRegion) {
    // A null region only has meaning with rgnCopy, where it removes the clip.
    if (mode == rgnCopy) {
      s_.clip.reset();
      ApplyClip();
    }
    return;
  }
  if (Drawable(deviceToOutput_.mapRect(QRectF(deviceRegion->boundingRect()))))
    CombineClip(deviceToOutput_.map(*deviceRegion), mode);
}

void GdiPlayer::SaveDC() {
  if (saved_.size() < kMaxSavedStates) saved_.push_back(s_);
}

void GdiPlayer::RestoreDC(int which) {
  // Negative counts back from the latest save; positive names a level, the first save being 1.
  const int64_t level = which < 0 ? static_cast<int64_t>(saved_.size()) + which : int64_t{which} - 1;
  if (which == 0 || level < 0 || level >= static_cast<int64_t>(saved_.size())) return;
  s_ = saved_[level];
  // Removes the restored state and every later one.
  saved_.resize(level);
  // The painter's clip must be set again to match the restored state.
  ApplyClip();
}

}  // namespace dorix
