#pragma once

// The drawing state and operations that WMF and EMF records share, played onto a
// QPainter. Coordinates come in logical units; the player maps them through the
// world transform and the mapping mode to the metafile's device units, then onto
// the output image.

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace dorix {

struct GdiPen {
  enum Style { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5, InsideFrame = 6 };
  GdiPen() = default;
  explicit GdiPen(int penStyle) : style(penStyle) {}
  int style = Solid;
  double width = 0;  // logical units; 0 is one device pixel
  QColor color = Qt::black;
  Qt::PenCapStyle cap = Qt::RoundCap;
  Qt::PenJoinStyle join = Qt::RoundJoin;
};

struct GdiBrush {
  enum Style { Solid = 0, Null = 1, Hatched = 2, Pattern = 3 };
  GdiBrush() = default;
  explicit GdiBrush(int brushStyle, QColor brushColor = Qt::white) : style(brushStyle), color(brushColor) {}
  int style = Solid;
  QColor color = Qt::white;
  int hatch = 0;
  QImage pattern;
};

struct GdiFont {
  double height = 0;   // logical units; negative is the character height, positive the cell's
  int escapement = 0;  // tenths of a degree, counter-clockwise
  int weight = 400;
  bool italic = false, underline = false, strikeOut = false;
  QString face;
};

struct GdiObject {
  enum Kind { Pen, Brush, Font, Other };
  explicit GdiObject(Kind objectKind = Other) : kind(objectKind) {}
  Kind kind;
  GdiPen pen;
  GdiBrush brush;
  GdiFont font;
};

enum MapMode {
  mmText = 1,
  mmLoMetric,
  mmHiMetric,
  mmLoEnglish,
  mmHiEnglish,
  mmTwips,
  mmIsotropic,
  mmAnisotropic
};
enum RegionMode { rgnAnd = 1, rgnOr, rgnXor, rgnDiff, rgnCopy };

struct GdiTextOptions {
  bool opaque = false;  // fill the rectangle with the background colour
  bool clipped = false;
  std::optional<QRectF> rect;  // logical
  std::vector<double> dx;      // advances in logical units, one a character
};

class GdiPlayer {
 public:
  // deviceToOutput places the metafile's device units on the image; devicePerMm is
  // the reference device's resolution, for the metric and English mapping modes.
  GdiPlayer(QImage& image, const QTransform& deviceToOutput, QSizeF devicePerMm, int timeLimitMs);

  bool OutOfTime() const { return clock_.elapsed() >= timeLimitMs_; }

  // Modes and colours.
  void SetMapMode(int mode) { s_.mapMode = mode >= mmText && mode <= mmAnisotropic ? mode : mmText; }
  void SetWindowOrg(QPointF p) { s_.windowOrg = p; }
  void SetWindowExt(QSizeF e);
  void SetViewportOrg(QPointF p) { s_.viewportOrg = p; }
  void SetViewportExt(QSizeF e);
  void OffsetWindowOrg(QPointF d) { s_.windowOrg += d; }
  void OffsetViewportOrg(QPointF d) { s_.viewportOrg += d; }
  void ScaleWindowExt(double xNum, double xDen, double yNum, double yDen);
  void ScaleViewportExt(double xNum, double xDen, double yNum, double yDen);
  void SetWorldTransform(const QTransform& t);
  void ModifyWorldTransform(const QTransform& t, int mode);
  void SetTextColor(QColor c) { s_.textColor = c; }
  void SetBkColor(QColor c) { s_.bkColor = c; }
  void SetBkMode(int mode) { s_.bkOpaque = mode == 2; }
  void SetPolyFillMode(int mode) { s_.winding = mode == 2; }
  void SetTextAlign(uint32_t align) { s_.textAlign = align; }
  void SetArcDirection(int dir) { s_.clockwise = dir == 2; }
  QPointF CurrentPosition() const { return s_.current; }

  // Objects: EMF names the slot, WMF takes the lowest free one.
  void CreateObjectAt(uint32_t index, const GdiObject& object);
  void CreateObject(const GdiObject& object);
  void SelectObject(uint32_t index);
  void SelectStockObject(uint32_t stock);
  void DeleteObject(uint32_t index);
  const GdiObject* Object(uint32_t index) const;

  // Drawing, in logical units.
  void MoveTo(QPointF p);
  void LineTo(QPointF p);
  void Polyline(const QPolygonF& points, bool fromCurrent = false);
  void Polygon(const QPolygonF& points) { PolyPolygon({points}); }
  void PolyPolygon(const std::vector<QPolygonF>& polygons);
  void PolyPolyline(const std::vector<QPolygonF>& lines);
  void PolyBezier(const QPolygonF& points, bool fromCurrent);
  void Rectangle(const QRectF& r);
  void RoundRect(const QRectF& r, QSizeF corner);
  void Ellipse(const QRectF& r);
  enum ArcKind { Arc, ArcTo, Chord, Pie };
  void ArcShape(ArcKind kind, const QRectF& box, QPointF start, QPointF end);
  void AngleArc(QPointF center, double radius, double startDeg, double sweepDeg);
  void SetPixel(QPointF p, QColor c);
  void Text(QPointF reference, const QString& text, const GdiTextOptions& options);
  // Raster operations are the ternary codes of the Windows graphics interface.
  void Blit(const QRectF& dest, const QImage& image, const QRectF& source, uint32_t rop);
  void PatBlt(const QRectF& dest, uint32_t rop);
  void FillRegion(const QRegion& deviceRegion, const GdiBrush& brush);

  // Path bracket.
  void BeginPath();
  void EndPath() { pathOpen_ = false; }
  void AbortPath();
  void CloseFigure();
  void FillPath() { FinishPath(true, false); }
  void StrokePath() { FinishPath(false, true); }
  void StrokeAndFillPath() { FinishPath(true, true); }
  void SelectClipPath(int mode);

  // Clipping: rectangles in logical units, regions in device units.
  void IntersectClipRect(const QRectF& r);
  void ExcludeClipRect(const QRectF& r);
  void SelectClipRegion(const QRegion* deviceRegion, int mode);
  void SaveDC();
  void RestoreDC(int which);

  QTransform LogicalToOutput() const;
  const QTransform& DeviceToOutput() const { return deviceToOutput_; }
  const GdiBrush& Brush() const { return s_.brush; }

 private:
  struct State {
    GdiPen pen;
    GdiBrush brush;
    GdiFont font;
    QColor textColor = Qt::black, bkColor = Qt::white;
    bool bkOpaque = true, winding = false, clockwise = false;
    uint32_t textAlign = 0;
    int mapMode = mmText;
    QPointF windowOrg, viewportOrg;
    QSizeF windowExt{1, 1}, viewportExt{1, 1};
    QTransform world;
    QPointF current;
    std::optional<QRegion> clip;  // output pixels
  };

  void Draw(QPainterPath outputPath, bool fill, bool stroke);
  void Add(const QPainterPath& logicalPath, bool fill, bool stroke);
  void FinishPath(bool fill, bool stroke);
  void CombineClip(const QRegion& region, int mode);
  void ApplyClip();
  QPen OutputPen() const;
  QBrush OutputBrush(const GdiBrush& brush) const;
  bool Drawable(const QRectF& outputBounds) const;

  QImage& image_;
  QPainter painter_;
  QTransform deviceToOutput_;
  QSizeF devicePerMm_;
  QElapsedTimer clock_;
  int timeLimitMs_;
  State s_;
  std::vector<State> saved_;
  std::map<uint32_t, GdiObject> objects_;
  std::set<uint32_t> freeSlots_;
  uint32_t nextSlot_ = 0;
  bool pathOpen_ = false;
  QPainterPath path_;  // output pixels
};

}  // namespace dorix
