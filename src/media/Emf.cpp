// Enhanced metafiles (32-bit records): a type, a size in bytes, and the fields.
// Offsets inside a record (bitmaps, strings) are checked against the record itself.

#include <cmath>

#include "base/Geometry.h"
#include "media/Dib.h"
#include "media/GdiPlayer.h"
#include "media/Metafile.h"
#include "media/MetafileText.h"

namespace dorix {

namespace {

constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kMinHeaderSize = 88;
// Opaque background, clipping to the record's rectangle, and spacing given as x,y pairs, which
// doubles the step through the spacing array.
constexpr uint32_t kEtoOpaque = 2, kEtoClipped = 4, kEtoPdy = 0x2000;
// The geometric flag, and the end cap and join fields, which are read only for geometric pens.
constexpr uint32_t kPsGeometric = 0x10000, kPsEndcapMask = 0xF00, kPsJoinMask = 0xF000;
constexpr uint32_t kSrcCopy = 0x00CC0020;
// One shape is drawn by one call that the time limit cannot interrupt; real
// drawings stay far below this many points or rectangles in a record.
constexpr uint64_t kMaxPoints = 1 << 20;

// Play handles these types and skips every other record.
enum RecordType : uint32_t {
  emrHeader = 1,
  emrPolyBezier = 2,
  emrPolygon = 3,
  emrPolyline = 4,
  emrPolyBezierTo = 5,
  emrPolylineTo = 6,
  emrPolyPolyline = 7,
  emrPolyPolygon = 8,
  emrSetWindowExtEx = 9,
  emrSetWindowOrgEx = 10,
  emrSetViewportExtEx = 11,
  emrSetViewportOrgEx = 12,
  emrEof = 14,
  emrSetPixelV = 15,
  emrSetMapMode = 17,
  emrSetBkMode = 18,
  emrSetPolyFillMode = 19,
  emrSetTextAlign = 22,
  emrSetTextColor = 24,
  emrSetBkColor = 25,
  emrMoveToEx = 27,
  emrExcludeClipRect = 29,
  emrIntersectClipRect = 30,
  emrScaleViewportExtEx = 31,
  emrScaleWindowExtEx = 32,
  emrSaveDc = 33,
  emrRestoreDc = 34,
  emrSetWorldTransform = 35,
  emrModifyWorldTransform = 36,
  emrSelectObject = 37,
  emrCreatePen = 38,
  emrCreateBrushIndirect = 39,
  emrDeleteObject = 40,
  emrAngleArc = 41,
  emrEllipse = 42,
  emrRectangle = 43,
  emrRoundRect = 44,
  emrArc = 45,
  emrChord = 46,
  emrPie = 47,
  emrCreatePalette = 49,
  emrLineTo = 54,
  emrArcTo = 55,
  emrPolyDraw = 56,
  emrSetArcDirection = 57,
  emrBeginPath = 59,
  emrEndPath = 60,
  emrCloseFigure = 61,
  emrFillPath = 62,
  emrStrokeAndFillPath = 63,
  emrStrokePath = 64,
  emrSelectClipPath = 67,
  emrAbortPath = 68,
  emrFillRgn = 71,
  emrPaintRgn = 74,
  emrExtSelectClipRgn = 75,
  emrBitBlt = 76,
  emrStretchBlt = 77,
  emrSetDiBitsToDevice = 80,
  emrStretchDiBits = 81,
  emrExtCreateFontIndirectW = 82,
  emrExtTextOutA = 83,
  emrExtTextOutW = 84,
  emrPolyBezier16 = 85,
  emrPolygon16 = 86,
  emrPolyline16 = 87,
  emrPolyBezierTo16 = 88,
  emrPolylineTo16 = 89,
  emrPolyPolyline16 = 90,
  emrPolyPolygon16 = 91,
  emrPolyDraw16 = 92,
  emrCreateMonoBrush = 93,
  emrCreateDibPatternBrushPt = 94,
  emrExtCreatePen = 95,
  emrAlphaBlend = 114,
};

[[noreturn]] void Invalid() {
  throw PictureError("Metafile is not valid");
}

// The record as stored, type and size included, so field offsets count from its start: the first
// field after the 8-byte prefix is at 8.
struct Record {
  ByteReader bytes;
  uint32_t type;
  int32_t I(size_t at) const { return bytes.I32(at); }
  uint32_t U(size_t at) const { return bytes.U32(at); }
  QPointF Point(size_t at) const { return QPointF(I(at), I(at + 4)); }
  // Two 32-bit points, left-top then right-bottom, taken as the rectangle's corners.
  QRectF Box(size_t at) const { return QRectF(Point(at), Point(at + 8)); }
  QColor Color(size_t at) const { return ColorFromBGR(U(at)); }
  // count points of 8 (32-bit) or 4 (16-bit) bytes from offset; empty if they are not all there.
  QPolygonF Points(size_t at, uint64_t count, bool small) const {
    QPolygonF points;
    const uint64_t each = small ? 4 : 8;
    // Dividing the size before multiplying keeps count * each from overflowing; 16-bit points with
    // count 3 need 12 bytes from the offset.
    if (count > kMaxPoints || count > bytes.Size() / each || !bytes.Has(at, count * each)) return points;
    points.reserve(static_cast<qsizetype>(count));
    for (uint64_t i = 0; i < count; ++i) {
      const size_t p = at + i * each;
      points.append(small ? QPointF(bytes.I16(p), bytes.I16(p + 2)) : Point(p));
    }
    return points;
  }
  // The bytes an (offset, size) pair inside the record points at.
  ByteReader Block(size_t offsetField, size_t sizeField) const {
    // Callers pass an offset field and the size field 4 bytes after it.
    return bytes.Sub(U(offsetField), U(sizeField));
  }
};

// Types 85 to 92 are the 16-bit forms, whose points are two 16-bit coordinates.
bool IsSmall(uint32_t type) {
  return type >= emrPolyBezier16 && type <= emrPolyDraw16;
}

// Polygons and polylines in one shape: 32-bit and 16-bit forms differ only in point size.
void PolyShape(GdiPlayer& p, const Record& r) {
  const bool small = IsSmall(r.type);
  const QPolygonF points = r.Points(28, r.U(24), small);
  if (points.isEmpty()) return;
  switch (small ? r.type - emrPolyBezier16 + emrPolyBezier : r.type) {
    case emrPolyBezier:
      p.PolyBezier(points, false);
      break;
    case emrPolygon:
      p.Polygon(points);
      break;
    case emrPolyline:
      p.Polyline(points);
      break;
    case emrPolyBezierTo:
      p.PolyBezier(points, true);
      break;
    case emrPolylineTo:
      p.Polyline(points, true);
      break;
  }
}

// Polygon count at 24, total points at 28, one count per polygon from 32, then the points. A
// polygon count above size / 4 would put the points past the record.
void PolyPoly(GdiPlayer& p, const Record& r) {
  const bool small = IsSmall(r.type);
  const uint64_t polys = r.U(24), total = r.U(28);
  if (polys > r.bytes.Size() / 4) return;
  const size_t pointsAt = 32 + polys * 4;
  const QPolygonF all = r.Points(pointsAt, total, small);
  // Points present after the counts mean the counts lie inside the record too.
  if (all.isEmpty()) return;
  std::vector<QPolygonF> shapes;
  uint64_t used = 0;
  for (uint64_t i = 0; i < polys; ++i) {
    const uint64_t n = r.U(32 + i * 4);
    // A count larger than the points left drops the record; counts 3 and 4 with total 7 give
    // points 0-2 and 3-6, and points beyond the last count are not drawn.
    if (n > total - used) return;
    shapes.push_back(all.mid(static_cast<qsizetype>(used), static_cast<qsizetype>(n)));
    used += n;
  }
  if (r.type == emrPolyPolygon || r.type == emrPolyPolygon16)
    p.PolyPolygon(shapes);
  else
    p.PolyPolyline(shapes);
}

void PolyDraw(GdiPlayer& p, const Record& r) {
  // One flag byte per point, placed right after the points.
  enum { ptCloseFigure = 1, ptLineTo = 2, ptBezierTo = 4, ptMoveTo = 6 };
  const bool small = r.type == emrPolyDraw16;
  const uint64_t count = r.U(24);
  const QPolygonF points = r.Points(28, count, small);
  const size_t typesAt = 28 + count * (small ? 4 : 8);
  if (points.isEmpty() || !r.bytes.Has(typesAt, count)) return;
  for (qsizetype i = 0; i < points.size(); ++i) {
    const uint8_t t = r.bytes.U8(typesAt + i);
    // Move-to shares the Bezier bit, so both its bits are tested first: 6 moves, 4 starts a curve.
    if ((t & ptMoveTo) == ptMoveTo) {
      p.MoveTo(points[i]);
    } else if (t & ptBezierTo) {
      // A curve takes this point and the next two as control, control and end; with fewer left the
      // record ends.
      if (i + 2 >= points.size()) return;
      p.PolyBezier(points.mid(i, 3), true);
      i += 2;
    } else {
      p.LineTo(points[i]);
    }
    if (t & ptCloseFigure) p.CloseFigure();
  }
}

// The low four bits give the dash style, anything past InsideFrame becoming Solid. Caps are 0x100
// square, 0x200 flat, else round; joins are 0x1000 bevel, 0x2000 miter, else round. Cosmetic pens
// keep GdiPen's cap and join.
GdiPen PenFrom(uint32_t style, double width, QColor color) {
  GdiPen pen;
  pen.style = static_cast<int>(style & 0x0f);
  if (pen.style > GdiPen::InsideFrame) pen.style = GdiPen::Solid;
  pen.width = width;
  pen.color = color;
  if (style & kPsGeometric) {
    pen.cap = (style & kPsEndcapMask) == 0x100   ? Qt::SquareCap
              : (style & kPsEndcapMask) == 0x200 ? Qt::FlatCap
                                                 : Qt::RoundCap;
    pen.join = (style & kPsJoinMask) == 0x1000   ? Qt::BevelJoin
               : (style & kPsJoinMask) == 0x2000 ? Qt::MiterJoin
                                                 : Qt::RoundJoin;
  }
  return pen;
}

// Height at 12, escapement at 20, weight at 28, italic, underline and strike-out bytes at 32 to
// 34, face name from 40; width and orientation are not read.
GdiObject Font(const Record& r) {
  GdiObject o{GdiObject::Font};
  o.font.height = r.I(12);
  o.font.escapement = r.I(20);
  o.font.weight = r.I(28);
  o.font.italic = r.bytes.U8(32);
  o.font.underline = r.bytes.U8(33);
  o.font.strikeOut = r.bytes.U8(34);
  o.font.face = FaceName16(r.bytes, 40, 32);
  return o;
}

// Reference point at 36, character count at 44, string offset at 48, options at 52, rectangle at
// 56, spacing offset at 72. Wide strings take 2 bytes a character; a zero count or a string
// outside the record draws nothing.
void Text(GdiPlayer& p, const Record& r) {
  const bool wide = r.type == emrExtTextOutW;
  const size_t chars = r.U(44);
  const uint32_t options = r.U(52);
  const ByteReader string = r.bytes.Sub(r.U(48), chars * (wide ? 2 : 1));
  if (chars == 0 || string.Size() == 0) return;
  GdiTextOptions o;
  o.opaque = options & kEtoOpaque;
  o.clipped = options & kEtoClipped;
  if (o.opaque || o.clipped) o.rect = r.Box(56);
  const size_t dxStep = options & kEtoPdy ? 8 : 4;
  const uint32_t dxAt = r.U(72);
  // Spacing is kept only if every entry lies in the record, reading each pair's x; without it the
  // text is still drawn.
  if (dxAt != 0 && chars <= r.bytes.Size() / dxStep && r.bytes.Has(dxAt, chars * dxStep))
    for (size_t i = 0; i < chars; ++i) o.dx.push_back(r.bytes.I32(dxAt + i * dxStep));
  const QString text = wide ? Utf16(string, 0, chars) : Windows1252(string);
  p.Text(r.Point(36), text, o);
}

QRegion Region(ByteReader data) {
  // RGNDATAHEADER: size, type, count, region size, bounds; then the rectangles.
  const uint64_t count = data.U32(8);
  QRegion region;
  // A header size under 32, more than kMaxPoints rectangles, or rectangles past the data give an
  // empty region.
  if (data.U32(0) < 32 || count > kMaxPoints || count > data.Size() / 16 || !data.Has(32, count * 16))
    return region;
  std::vector<QRect> rects;
  rects.reserve(count);
  constexpr int32_t kFar = 1 << 28;
  for (uint64_t i = 0; i < count; ++i) {
    const size_t at = 32 + i * 16;
    const int32_t l = data.I32(at), t = data.I32(at + 4), r = data.I32(at + 8), b = data.I32(at + 12);
    // Rectangles beyond 2^28 and empty or inverted ones are skipped. Right and bottom are
    // exclusive, QRect's corners inclusive: (0, 0, 10, 5) becomes (0, 0) to (9, 4), 10 by 5
    // pixels.
    if (l < -kFar || t < -kFar || r > kFar || b > kFar || r <= l || b <= t) continue;
    rects.emplace_back(QPoint(l, t), QPoint(r - 1, b - 1));
  }
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

// Six floats in QTransform's order: the 2x2 matrix by rows, then the x and y translation.
QTransform Xform(const Record& r, size_t at) {
  const auto f = [&](size_t i) { return static_cast<double>(r.bytes.F32(at + i * 4)); };
  return QTransform(f(0), f(1), f(2), f(3), f(4), f(5));
}

// bmiField and bitsField hold offsets whose sizes follow 4 bytes later; a DIB that does not decode
// draws nothing.
void DibBlit(GdiPlayer& p, const Record& r, QRectF dest, QRectF source, size_t bmiField, size_t bitsField,
             uint32_t rop) {
  const ByteReader info = r.Block(bmiField, bmiField + 4);
  const QImage image = DecodeDib(info, r.Block(bitsField, bitsField + 4));
  if (image.isNull()) return;
  // Bottom-up source rows count from the bottom: with an image 100 rows high, source top 10 and
  // height 20 read from row 70.
  if (DibIsBottomUp(info)) source.moveTop(image.height() - source.top() - source.height());
  p.Blit(dest, image, source, rop);
}

// Header offset and size at 16 and 20, pixel offset and size at 24 and 28. The pattern is null if
// the DIB does not decode, and the colour is grey either way.
GdiObject PatternBrush(const Record& r) {
  GdiObject o{GdiObject::Brush};
  o.brush.style = GdiBrush::Pattern;
  o.brush.color = Qt::gray;
  o.brush.pattern = DecodeDib(r.Block(16, 20), r.Block(24, 28));
  return o;
}

void Play(GdiPlayer& p, const Record& r) {
  switch (r.type) {
    case emrPolyBezier:
    case emrPolygon:
    case emrPolyline:
    case emrPolyBezierTo:
    case emrPolylineTo:
    case emrPolyBezier16:
    case emrPolygon16:
    case emrPolyline16:
    case emrPolyBezierTo16:
    case emrPolylineTo16:
      PolyShape(p, r);
      break;
    case emrPolyPolyline:
    case emrPolyPolygon:
    case emrPolyPolyline16:
    case emrPolyPolygon16:
      PolyPoly(p, r);
      break;
    case emrPolyDraw:
    case emrPolyDraw16:
      PolyDraw(p, r);
      break;
    case emrSetWindowExtEx:
      p.SetWindowExt(QSizeF(r.I(8), r.I(12)));
      break;
    case emrSetWindowOrgEx:
      p.SetWindowOrg(r.Point(8));
      break;
    case emrSetViewportExtEx:
      p.SetViewportExt(QSizeF(r.I(8), r.I(12)));
      break;
    case emrSetViewportOrgEx:
      p.SetViewportOrg(r.Point(8));
      break;
    case emrScaleWindowExtEx:
      // Numerator and denominator: x at 8 and 12, y at 16 and 20.
      p.ScaleWindowExt(r.I(8), r.I(12), r.I(16), r.I(20));
      break;
    case emrScaleViewportExtEx:
      p.ScaleViewportExt(r.I(8), r.I(12), r.I(16), r.I(20));
      break;
    case emrSetWorldTransform:
      p.SetWorldTransform(Xform(r, 8));
      break;
    case emrModifyWorldTransform:
      // The mode follows the transform's six floats, at 32.
      p.ModifyWorldTransform(Xform(r, 8), static_cast<int>(r.U(32)));
      break;
    case emrSetMapMode:
      p.SetMapMode(static_cast<int>(r.U(8)));
      break;
    case emrSetBkMode:
      p.SetBkMode(static_cast<int>(r.U(8)));
      break;
    case emrSetPolyFillMode:
      p.SetPolyFillMode(static_cast<int>(r.U(8)));
      break;
    case emrSetTextAlign:
      p.SetTextAlign(r.U(8));
      break;
    case emrSetTextColor:
      p.SetTextColor(r.Color(8));
      break;
    case emrSetBkColor:
      p.SetBkColor(r.Color(8));
      break;
    case emrSetArcDirection:
      p.SetArcDirection(static_cast<int>(r.U(8)));
      break;
    case emrSetPixelV:
      p.SetPixel(r.Point(8), r.Color(16));
      break;
    case emrMoveToEx:
      p.MoveTo(r.Point(8));
      break;
    case emrLineTo:
      p.LineTo(r.Point(8));
      break;
    case emrRectangle:
      p.Rectangle(r.Box(8));
      break;
    case emrEllipse:
      p.Ellipse(r.Box(8));
      break;
    case emrRoundRect:
      p.RoundRect(r.Box(8), QSizeF(r.I(24), r.I(28)));
      break;
    case emrArc:
      p.ArcShape(GdiPlayer::Arc, r.Box(8), r.Point(24), r.Point(32));
      break;
    case emrArcTo:
      p.ArcShape(GdiPlayer::ArcTo, r.Box(8), r.Point(24), r.Point(32));
      break;
    case emrChord:
      p.ArcShape(GdiPlayer::Chord, r.Box(8), r.Point(24), r.Point(32));
      break;
    case emrPie:
      p.ArcShape(GdiPlayer::Pie, r.Box(8), r.Point(24), r.Point(32));
      break;
    case emrAngleArc:
      // Centre at 8, unsigned radius at 16, start and sweep angles as floats at 20 and 24.
      p.AngleArc(r.Point(8), r.U(16), r.bytes.F32(20), r.bytes.F32(24));
      break;
    case emrSaveDc:
      p.SaveDC();
      break;
    case emrRestoreDc:
      p.RestoreDC(r.I(8));
      break;
    case emrSelectObject:
      p.SelectObject(r.U(8));
      break;
    case emrDeleteObject:
      p.DeleteObject(r.U(8));
      break;
    case emrCreatePen: {
      GdiObject o{GdiObject::Pen};
      // Index at 8, style at 12, width as the x of a point at 16, colour at 24.
      o.pen = PenFrom(r.U(12), r.I(16), r.Color(24));
      p.CreateObjectAt(r.U(8), o);
      break;
    }
    case emrExtCreatePen: {
      GdiObject o{GdiObject::Pen};
      const uint32_t style = r.U(28);
      // Style at 28, width at 32 for geometric pens only (cosmetic ones get 0), brush style at 36,
      // colour at 40; a null brush style makes a null pen.
      o.pen = PenFrom(style, style & kPsGeometric ? r.U(32) : 0, r.Color(40));
      if (r.U(36) == GdiBrush::Null) o.pen.style = GdiPen::Null;
      p.CreateObjectAt(r.U(8), o);
      break;
    }
    case emrCreateBrushIndirect: {
      GdiObject o{GdiObject::Brush};
      o.brush.style = static_cast<int>(r.U(12));
      // Styles past Hatched become Solid; colour at 16, hatch at 20.
      if (o.brush.style > GdiBrush::Hatched) o.brush.style = GdiBrush::Solid;
      o.brush.color = r.Color(16);
      o.brush.hatch = static_cast<int>(r.U(20));
      p.CreateObjectAt(r.U(8), o);
      break;
    }
    case emrCreateMonoBrush:
    case emrCreateDibPatternBrushPt:
      p.CreateObjectAt(r.U(8), PatternBrush(r));
      break;
    case emrCreatePalette:
      // An empty object is stored at the palette's index; its colours are not read.
      p.CreateObjectAt(r.U(8), GdiObject{});
      break;
    case emrExtCreateFontIndirectW:
      p.CreateObjectAt(r.U(8), Font(r));
      break;
    case emrExtTextOutA:
    case emrExtTextOutW:
      Text(p, r);
      break;
    case emrBeginPath:
      p.BeginPath();
      break;
    case emrEndPath:
      p.EndPath();
      break;
    case emrCloseFigure:
      p.CloseFigure();
      break;
    case emrFillPath:
      p.FillPath();
      break;
    case emrStrokeAndFillPath:
      p.StrokeAndFillPath();
      break;
    case emrStrokePath:
      p.StrokePath();
      break;
    case emrAbortPath:
      p.AbortPath();
      break;
    case emrSelectClipPath:
      p.SelectClipPath(static_cast<int>(r.U(8)));
      break;
    case emrIntersectClipRect:
      p.IntersectClipRect(r.Box(8));
      break;
    case emrExcludeClipRect:
      p.ExcludeClipRect(r.Box(8));
      break;
    case emrExtSelectClipRgn: {
      const uint32_t size = r.U(8);
      const int mode = static_cast<int>(r.U(12));
      // Data size at 8, mode at 12, data from 16; size 0 passes the mode with no region.
      if (size == 0) {
        p.SelectClipRegion(nullptr, mode);
      } else {
        const QRegion region = Region(r.bytes.Sub(16, size));
        p.SelectClipRegion(&region, mode);
      }
      break;
    }
    case emrFillRgn:
      // Data size at 24, brush index at 28, data from 32; nothing is filled unless the index holds
      // a brush.
      if (const GdiObject* brush = p.Object(r.U(28)); brush && brush->kind == GdiObject::Brush)
        p.FillRegion(Region(r.bytes.Sub(32, r.U(24))), brush->brush);
      break;
    case emrPaintRgn:
      // There is no brush index, so data starts at 28 and the selected brush fills it.
      p.FillRegion(Region(r.bytes.Sub(28, r.U(24))), p.Brush());
      break;
    case emrBitBlt:
    case emrStretchBlt:
    case emrAlphaBlend: {
      // Destination at 24 to 36, source origin at 44 and 48. Stretched and blended records give
      // the source size at 100 and 104; a plain copy uses the destination size.
      const QRectF dest(r.I(24), r.I(28), r.I(32), r.I(36));
      const bool stretched = r.type != emrBitBlt;
      const QRectF source(r.I(44), r.I(48), stretched ? r.I(100) : dest.width(),
                          stretched ? r.I(104) : dest.height());
      // A blending record carries blend settings where the others carry a raster operation.
      const uint32_t rop = r.type == emrAlphaBlend ? kSrcCopy : r.U(40);
      // A zero header size at 88 means no source bitmap, so only the raster operation applies;
      // otherwise the offsets are at 84 and 92.
      if (r.U(88) == 0)
        p.PatBlt(dest, rop);
      else
        DibBlit(p, r, dest, source, 84, 92, rop);
      break;
    }
    case emrStretchDiBits:
      // Destination origin at 24, source rectangle at 32 to 44, bitmap offsets at 48 and 56,
      // raster operation at 68, destination size at 72 and 76.
      DibBlit(p, r, QRectF(r.I(24), r.I(28), r.I(72), r.I(76)), QRectF(r.I(32), r.I(36), r.I(40), r.I(44)),
              48, 56, r.U(68));
      break;
    case emrSetDiBitsToDevice:
      // No stretching: source and destination share the size at 40 and 44, copied as is.
      DibBlit(p, r, QRectF(r.I(24), r.I(28), r.I(40), r.I(44)), QRectF(r.I(32), r.I(36), r.I(40), r.I(44)),
              48, 56, kSrcCopy);
      break;
    default:
      break;
  }
}

}  // namespace

// Records are replayed onto a transparent image of the fitted size until the end record, a damaged
// record or the time limit. A damaged header or an oversize picture throws PictureError.
QImage RenderEmf(const QByteArray& bytes, FitBox box, int timeLimitMs) {
  const ByteReader data(reinterpret_cast<const uint8_t*>(bytes.constData()),
                        static_cast<size_t>(bytes.size()));
  const uint32_t headerSize = data.U32(4);
  // Type 1, a header of at least 88 bytes wholly in the data, and the signature at 40 are
  // required.
  if (data.U32(0) != emrHeader || headerSize < kMinHeaderSize || !data.Has(0, headerSize) ||
      data.U32(40) != kEmfSignature)
    Invalid();
  // The frame is in hundredths of a millimetre; the reference device gives pixels
  // and millimetres, hence its resolution.
  const int64_t frameLeft = data.I32(24), frameTop = data.I32(28);
  const int64_t frameW = int64_t{data.I32(32)} - frameLeft, frameH = int64_t{data.I32(36)} - frameTop;
  const double devicePx[2] = {static_cast<double>(data.I32(72)), static_cast<double>(data.I32(76))};
  const double deviceMm[2] = {static_cast<double>(data.I32(80)), static_cast<double>(data.I32(84))};
  // The frame must be positive and fit an int for MulDiv; the reference device's sizes must be
  // positive because they are divided by.
  if (frameW <= 0 || frameH <= 0 || frameW > INT32_MAX || frameH > INT32_MAX || devicePx[0] <= 0 ||
      devicePx[1] <= 0 || deviceMm[0] <= 0 || deviceMm[1] <= 0)
    Invalid();
  // Hundredths of a millimetre to pixels at 96 per inch, 2540 to the inch: a 210 mm frame, 21000,
  // gives about 794.
  const int64_t width = MulDiv(static_cast<int>(frameW), 96, 2540);
  const int64_t height = MulDiv(static_cast<int>(frameH), 96, 2540);
  if (width <= 0 || height <= 0) Invalid();
  CheckPictureSize(width, height);
  const PixelSize size = FitInBox(static_cast<int>(width), static_cast<int>(height), box);

  // Device pixels per millimetre: 1920 pixels over 508 mm gives about 3.78.
  const QSizeF perMm(devicePx[0] / deviceMm[0], devicePx[1] / deviceMm[1]);
  // The frame in reference-device pixels, which deviceToOutput moves to the origin and stretches
  // onto the fitted size.
  const QRectF frame(frameLeft * perMm.width() / 100, frameTop * perMm.height() / 100,
                     frameW * perMm.width() / 100, frameH * perMm.height() / 100);
  const QTransform deviceToOutput =
      QTransform::fromTranslate(-frame.left(), -frame.top()) *
      QTransform::fromScale(size.width / frame.width(), size.height / frame.height());

  QImage image(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) throw PictureError("Picture is too large");
  image.fill(Qt::transparent);
  {
    // The player lives only in this block, so it is destroyed before the image is returned.
    GdiPlayer player(image, deviceToOutput, perMm, timeLimitMs);
    size_t at = headerSize;
    while (data.Has(at, 8) && !player.OutOfTime()) {
      const uint32_t type = data.U32(at), recordSize = data.U32(at + 4);
      // A size under 8 would never advance the loop. A record running past the data, or the end
      // record, stops playback and keeps what is drawn.
      if (recordSize < 8 || !data.Has(at, recordSize) || type == emrEof) break;
      Play(player, Record{data.Sub(at, recordSize), type});
      at += recordSize;
    }
  }
  return image;
}

}  // namespace dorix
