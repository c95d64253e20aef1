// Windows metafiles (16-bit records). A record is a size in 16-bit words, a function
// number, and its parameters, which the format stores last-argument-first.

#include <cmath>
#include <optional>

#include "base/Geometry.h"
#include "media/Dib.h"
#include "media/GdiPlayer.h"
#include "media/Metafile.h"
#include "media/MetafileText.h"

namespace dorix {

namespace {

// These are the first four bytes of a placeable metafile. Its header, kPlaceableSize bytes long,
// comes before the standard header, which is always kHeaderWords 16-bit words long.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
constexpr int kHeaderWords = 9;
// Device pixels per millimetre at 96 per inch, about 3.78.
constexpr double kDevicePerMm = 96 / 25.4;
// These are ExtTextOut option flags. When either one is set, a rectangle follows the flags word.
constexpr uint16_t kEtoOpaque = 2, kEtoClipped = 4;
// One shape is drawn by one call that the time limit cannot interrupt; a million
// points is far beyond real drawings.
constexpr size_t kMaxPolyPolygonWords = 2 << 20;

// Records whose function is not listed here reach the default case of Play and are skipped.
enum Function : uint16_t {
  metaEof = 0x0000,
  metaSaveDc = 0x001E,
  metaCreatePalette = 0x00F7,
  metaSetBkMode = 0x0102,
  metaSetPolyFillMode = 0x0106,
  metaSetTextAlign = 0x012E,
  metaSelectObject = 0x012D,
  metaRestoreDc = 0x0127,
  metaDibCreatePatternBrush = 0x0142,
  metaDeleteObject = 0x01F0,
  metaCreatePatternBrush = 0x01F9,
  metaSetBkColor = 0x0201,
  metaSetTextColor = 0x0209,
  metaSetWindowOrg = 0x020B,
  metaSetWindowExt = 0x020C,
  metaOffsetWindowOrg = 0x020F,
  metaLineTo = 0x0213,
  metaMoveTo = 0x0214,
  metaCreatePenIndirect = 0x02FA,
  metaCreateFontIndirect = 0x02FB,
  metaCreateBrushIndirect = 0x02FC,
  metaPolygon = 0x0324,
  metaPolyline = 0x0325,
  metaScaleWindowExt = 0x0410,
  metaExcludeClipRect = 0x0415,
  metaIntersectClipRect = 0x0416,
  metaEllipse = 0x0418,
  metaRectangle = 0x041B,
  metaSetPixel = 0x041F,
  metaTextOut = 0x0521,
  metaPolyPolygon = 0x0538,
  metaRoundRect = 0x061C,
  metaPatBlt = 0x061D,
  metaCreateRegion = 0x06FF,
  metaArc = 0x0817,
  metaPie = 0x081A,
  metaChord = 0x0830,
  metaDibBitBlt = 0x0940,
  metaExtTextOut = 0x0A32,
  metaDibStretchBlt = 0x0B41,
  metaSetDibToDev = 0x0D33,
  metaStretchDib = 0x0F43,
};

[[noreturn]] void Invalid() {
  throw PictureError("Metafile is not valid");
}

// One record: parameters counted in 16-bit words after the six-byte record header.
struct Record {
  // Holds the whole record with its header, so the parameter reads below start at byte 6.
  ByteReader bytes;
  uint16_t function;
  // Each read takes a word index counted from the first parameter. W is signed and U unsigned, and
  // U32 spans words i and i+1.
  size_t Words() const { return (bytes.Size() - 6) / 2; }
  int16_t W(size_t i) const { return bytes.I16(6 + i * 2); }
  uint16_t U(size_t i) const { return bytes.U16(6 + i * 2); }
  uint32_t U32(size_t i) const { return bytes.U32(6 + i * 2); }
  // A COLORREF; the palette flags in its top byte are ignored.
  QColor Color(size_t i) const { return ColorFromBGR(U32(i)); }
  // Takes x from word i and y from word i+1. Records that store y first are read through
  // transposed().
  QPointF Point(size_t i) const { return QPointF(W(i), W(i + 1)); }
  // A rectangle stored as bottom, right, top, left from word i.
  QRectF Box(size_t i) const { return QRectF(QPointF(W(i + 3), W(i + 2)), QPointF(W(i + 1), W(i))); }
  // Returns the bytes from parameter word `word` to the end of the record, or an empty run when
  // the record is shorter. Trailing DIBs and byte-packed structures are read through it.
  ByteReader From(size_t word) const {
    return bytes.Sub(6 + word * 2, bytes.Size() > 6 + word * 2 ? bytes.Size() - 6 - word * 2 : 0);
  }
};

// Reads count x,y pairs starting at firstWord. If the record is too short for all of them, the
// polygon comes back empty; for example, 3 points from word 1 need 7 words.
QPolygonF Points(const Record& r, size_t firstWord, size_t count) {
  QPolygonF points;
  if (firstWord + count * 2 > r.Words()) return points;
  points.reserve(static_cast<qsizetype>(count));
  for (size_t i = 0; i < count; ++i) points.append(r.Point(firstWord + i * 2));
  return points;
}

// Reads the style from the low four bits of word 0 and the width from word 1; word 2, the y of
// that point, is not read. The colour is in words 3 and 4.
GdiObject Pen(const Record& r) {
  GdiObject o{GdiObject::Pen};
  o.pen.style = r.U(0) & 0x0f;
  o.pen.width = r.W(1);
  o.pen.color = r.Color(3);
  return o;
}

GdiObject Brush(const Record& r) {
  GdiObject o{GdiObject::Brush};
  o.brush.style = r.U(0);
  // Styles past Hatched are not drawn as such, so they fall back to a solid brush in the record's
  // colour.
  if (o.brush.style > GdiBrush::Hatched) o.brush.style = GdiBrush::Solid;
  o.brush.color = r.Color(1);
  o.brush.hatch = r.U(3);
  return o;
}

// Words 1 and 3 are not read. From word 5 on, the fields are single bytes.
GdiObject Font(const Record& r) {
  GdiObject o{GdiObject::Font};
  o.font.height = r.W(0);
  o.font.escapement = r.W(2);
  o.font.weight = r.W(4);
  const ByteReader b = r.From(5);
  o.font.italic = b.U8(0);
  o.font.underline = b.U8(1);
  o.font.strikeOut = b.U8(2);
  // The face name begins at byte 8 of that run, after the three flag bytes and five more one-byte
  // fields.
  o.font.face = FaceName8(b, 8, 32);
  return o;
}

// The source rectangle of a DIB names rows from the bottom when the rows are stored bottom-up.
QRectF SourceRect(const QImage& image, ByteReader dib, double x, double y, double w, double h) {
  // Example: for a 100-row bottom-up image, y 10 with h 20 becomes y 70.
  if (DibIsBottomUp(dib)) y = image.height() - y - h;
  return QRectF(x, y, w, h);
}

void DibBlit(GdiPlayer& p, ByteReader dib, QRectF dest, double xs, double ys, double ws, double hs,
             uint32_t rop) {
  // If the DIB fails to decode, nothing is drawn for the record.
  const QImage image = DecodePackedDib(dib);
  if (!image.isNull()) p.Blit(dest, image, SourceRect(image, dib, xs, ys, ws, hs), rop);
}

void Text(GdiPlayer& p, const Record& r, bool extended) {
  GdiTextOptions options;
  if (!extended) {
    // In TextOut, word 0 is the byte length and the string is padded to whole words, followed by y
    // and then x. For example, length 5 takes 3 words, so y is word 4, x is word 5, and the record
    // needs 6 words.
    const size_t length = r.U(0);
    const size_t stringWords = (length + 1) / 2;
    if (1 + stringWords + 2 > r.Words()) return;
    const QString text = Windows1252(r.From(1).Sub(0, length));
    p.Text(QPointF(r.W(1 + stringWords + 1), r.W(1 + stringWords)), text, options);
    return;
  }
  // In ExtTextOut, y and x are in words 0 and 1, then come the length and the flags. When a flag
  // asks for it, the rectangle takes words 4 to 7 as left, top, right, bottom.
  const size_t length = r.U(2);
  const uint16_t flags = r.U(3);
  size_t word = 4;
  if (flags & (kEtoOpaque | kEtoClipped)) {
    options.rect = QRectF(QPointF(r.W(4), r.W(5)), QPointF(r.W(6), r.W(7)));
    options.opaque = flags & kEtoOpaque;
    options.clipped = flags & kEtoClipped;
    word = 8;
  }
  // A record too short to hold its string draws nothing.
  if (word + (length + 1) / 2 > r.Words()) return;
  const QString text = Windows1252(r.From(word).Sub(0, length));
  word += (length + 1) / 2;
  // Per-character advances are used only when the record holds one word for each byte of text;
  // otherwise options.dx stays empty.
  if (word + length <= r.Words())
    for (size_t i = 0; i < length; ++i) options.dx.push_back(r.W(word + i));
  p.Text(r.Point(0).transposed(), text, options);
}

void Play(GdiPlayer& p, const Record& r) {
  // n counts parameter words only, with the three header words left out. For example, a DibBitBlt
  // (0x0940) with exactly 9 words carries no bitmap.
  const size_t n = r.Words();
  // The blits come with or without a bitmap; the form without one is exactly as
  // many words long as the function number's high byte says.
  const bool hasBitmap = n != static_cast<size_t>(r.function >> 8);
  switch (r.function) {
    case metaSaveDc:
      p.SaveDC();
      break;
    case metaRestoreDc:
      p.RestoreDC(r.W(0));
      break;
    case metaSetBkMode:
      p.SetBkMode(r.U(0));
      break;
    case metaSetPolyFillMode:
      p.SetPolyFillMode(r.U(0));
      break;
    case metaSetTextAlign:
      p.SetTextAlign(r.U(0));
      break;
    case metaSetBkColor:
      p.SetBkColor(r.Color(0));
      break;
    case metaSetTextColor:
      p.SetTextColor(r.Color(0));
      break;
    case metaSetWindowOrg:
      p.SetWindowOrg(r.Point(0).transposed());
      break;
    case metaSetWindowExt:
      // The extent is stored height first.
      p.SetWindowExt(QSizeF(r.W(1), r.W(0)));
      break;
    case metaOffsetWindowOrg:
      p.OffsetWindowOrg(r.Point(0).transposed());
      break;
    case metaScaleWindowExt:
      // Reading from word 3 down, the parameters are the x numerator, x denominator, y numerator
      // and y denominator.
      p.ScaleWindowExt(r.W(3), r.W(2), r.W(1), r.W(0));
      break;
    case metaMoveTo:
      p.MoveTo(r.Point(0).transposed());
      break;
    case metaLineTo:
      p.LineTo(r.Point(0).transposed());
      break;
    case metaRectangle:
      p.Rectangle(r.Box(0));
      break;
    case metaRoundRect:
      // The corner ellipse's height is in word 0 and its width in word 1; the box starts at word
      // 2.
      p.RoundRect(r.Box(2), QSizeF(r.W(1), r.W(0)));
      break;
    case metaEllipse:
      p.Ellipse(r.Box(0));
      break;
    case metaArc:
    case metaPie:
    case metaChord: {
      const auto kind = r.function == metaArc   ? GdiPlayer::Arc
                        : r.function == metaPie ? GdiPlayer::Pie
                                                : GdiPlayer::Chord;
      // The start point is in words 2 and 3 and the end point in words 0 and 1, each stored y
      // first.
      p.ArcShape(kind, r.Box(4), r.Point(2).transposed(), r.Point(0).transposed());
      break;
    }
    case metaPolygon:
      p.Polygon(Points(r, 1, r.U(0)));
      break;
    case metaPolyline:
      p.Polyline(Points(r, 1, r.U(0)));
      break;
    case metaPolyPolygon: {
      const size_t count = r.U(0);
      // A count larger than the record, or a record over the word limit, draws nothing. The same
      // happens when any polygon's points overrun the record.
      if (1 + count > n || n > kMaxPolyPolygonWords) break;
      std::vector<QPolygonF> polygons;
      size_t word = 1 + count;
      for (size_t i = 0; i < count; ++i) {
        // The point counts, one per polygon, sit in words 1 through count, and all point data
        // follows them.
        const size_t points = r.U(1 + i);
        if (word + points * 2 > n) return;
        polygons.push_back(Points(r, word, points));
        word += points * 2;
      }
      p.PolyPolygon(polygons);
      break;
    }
    case metaSetPixel:
      // The colour is in words 0 and 1, followed by y and then x.
      p.SetPixel(r.Point(2).transposed(), r.Color(0));
      break;
    case metaTextOut:
      Text(p, r, false);
      break;
    case metaExtTextOut:
      Text(p, r, true);
      break;
    case metaCreatePenIndirect:
      p.CreateObject(Pen(r));
      break;
    case metaCreateBrushIndirect:
      p.CreateObject(Brush(r));
      break;
    case metaCreateFontIndirect:
      p.CreateObject(Font(r));
      break;
    case metaDibCreatePatternBrush: {
      GdiObject o{GdiObject::Brush};
      o.brush.style = GdiBrush::Pattern;
      // Word 0 holds the style and word 1 the colour usage, so the DIB starts at word 2.
      o.brush.pattern = DecodePackedDib(r.From(2));
      o.brush.color = Qt::gray;
      p.CreateObject(o);
      break;
    }
    // Objects we do not draw with still take a slot, so later indices stay right.
    case metaCreatePatternBrush: {
      GdiObject o{GdiObject::Brush};
      o.brush.color = Qt::gray;
      p.CreateObject(o);
      break;
    }
    // Palettes and regions become empty objects that only fill an index.
    case metaCreatePalette:
    case metaCreateRegion:
      p.CreateObject(GdiObject{});
      break;
    case metaSelectObject:
      p.SelectObject(r.U(0));
      break;
    case metaDeleteObject:
      p.DeleteObject(r.U(0));
      break;
    case metaIntersectClipRect:
      p.IntersectClipRect(r.Box(0));
      break;
    case metaExcludeClipRect:
      p.ExcludeClipRect(r.Box(0));
      break;
    case metaPatBlt:
      // The raster operation is in words 0 and 1, followed by height, width, y and x.
      p.PatBlt(QRectF(r.W(5), r.W(4), r.W(3), r.W(2)), r.U32(0));
      break;
    case metaDibBitBlt:
      // With a bitmap, the source y and x are in words 2 and 3, and the size in words 4 and 5
      // serves both source and destination. The destination y and x are in words 6 and 7, and the
      // DIB starts at word 8.
      if (hasBitmap)
        DibBlit(p, r.From(8), QRectF(r.W(7), r.W(6), r.W(5), r.W(4)), r.W(3), r.W(2), r.W(5), r.W(4),
                r.U32(0));
      else
        p.PatBlt(QRectF(r.W(8), r.W(7), r.W(6), r.W(5)), r.U32(0));
      break;
    case metaDibStretchBlt:
      // Source height and width are in words 2 and 3, source y and x in 4 and 5, destination
      // height and width in 6 and 7, and destination y and x in 8 and 9; the DIB starts at word
      // 10.
      if (hasBitmap)
        DibBlit(p, r.From(10), QRectF(r.W(9), r.W(8), r.W(7), r.W(6)), r.W(5), r.W(4), r.W(3), r.W(2),
                r.U32(0));
      else
        p.PatBlt(QRectF(r.W(10), r.W(9), r.W(8), r.W(7)), r.U32(0));
      break;
    case metaStretchDib:
      // Word 2 is the colour usage and is not read. The source is in words 3 to 6, the destination
      // in words 7 to 10, and the DIB starts at word 11.
      DibBlit(p, r.From(11), QRectF(r.W(10), r.W(9), r.W(8), r.W(7)), r.W(6), r.W(5), r.W(4), r.W(3),
              r.U32(0));
      break;
    case metaSetDibToDev:
      // Words 0 to 2 are not read. The record draws as a plain source copy (SRCCOPY), with the
      // source the same size as the destination.
      DibBlit(p, r.From(9), QRectF(r.W(8), r.W(7), r.W(6), r.W(5)), r.W(4), r.W(3), r.W(6), r.W(5),
              0x00CC0020);
      break;
    default:
      break;  // mapping-mode and viewport records: the player owns the viewport
  }
}

template <typename Visit>
void ForEachRecord(ByteReader data, size_t at, Visit&& visit) {
  // Records follow each other directly, each a 32-bit size in words and then the function. The
  // size is doubled in 64 bits so it cannot wrap. The walk ends at the EOF record, at a record
  // shorter than its header or running past the data, at the end of the data, or when visit
  // returns false.
  while (data.Has(at, 6)) {
    const uint64_t bytes = uint64_t{data.U32(at)} * 2;
    const uint16_t function = data.U16(at + 4);
    if (bytes < 6 || !data.Has(at, bytes) || function == metaEof) return;
    if (!visit(Record{data.Sub(at, bytes), function})) return;
    at += bytes;
  }
}

}  // namespace

QImage RenderWmf(const QByteArray& bytes, FitBox box, int timeLimitMs) {
  const ByteReader data(reinterpret_cast<const uint8_t*>(bytes.constData()),
                        static_cast<size_t>(bytes.size()));
  size_t at = 0;
  std::optional<QRectF> window;
  int64_t width = 0, height = 0;
  // The placeable header holds the bounds in logical units at bytes 6 to 13 and the units per inch
  // at byte 14. Pixel size follows at 96 per inch; for example, 2880 units at 1440 per inch give
  // 192 pixels.
  if (data.U32(0) == kPlaceableKey) {
    const int left = data.I16(6), top = data.I16(8), right = data.I16(10), bottom = data.I16(12);
    const int inch = data.U16(14);
    if (inch == 0 || !data.Has(0, kPlaceableSize)) Invalid();
    window = QRectF(left, top, right - left, bottom - top);
    width = MulDiv(std::abs(right - left), 96, inch);
    height = MulDiv(std::abs(bottom - top), 96, inch);
    at = kPlaceableSize;
  }
  // A standard header must have type 1 or 2, a header size of 9 words, and version 0x0100 or
  // 0x0300; anything else is rejected.
  const uint16_t type = data.U16(at), headerWords = data.U16(at + 2), version = data.U16(at + 4);
  if (!data.Has(at, kHeaderWords * 2) || (type != 1 && type != 2) || headerWords != kHeaderWords ||
      (version != 0x0100 && version != 0x0300))
    Invalid();
  at += kHeaderWords * 2;

  if (!window) {
    // Without the placeable header the picture is as large as the window the
    // records set up, one logical unit a pixel.
    QPointF org;
    std::optional<QSizeF> ext;
    // The scan stops at the first SetWindowExt. The origin is the last SetWindowOrg before it, or
    // (0,0) if there is none.
    ForEachRecord(data, at, [&](const Record& r) {
      if (r.function == metaSetWindowOrg) org = r.Point(0).transposed();
      if (r.function == metaSetWindowExt) ext = QSizeF(r.W(1), r.W(0));
      return !ext;
    });
    if (!ext) Invalid();
    window = QRectF(org, *ext);
    // An extent may be negative to flip an axis. The window keeps the sign, while the pixel size
    // takes the magnitude.
    width = std::llround(std::abs(ext->width()));
    height = std::llround(std::abs(ext->height()));
  }
  if (width <= 0 || height <= 0) Invalid();
  // The size is checked against the pixel limit before anything is allocated, then fitted to the
  // box.
  CheckPictureSize(width, height);
  const PixelSize size = FitInBox(static_cast<int>(width), static_cast<int>(height), box);

  QImage image(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
  // isNull means Qt could not allocate the image.
  if (image.isNull()) throw PictureError("Picture is too large");
  image.fill(Qt::transparent);
  {
    // The whole window is mapped onto the fitted image before any record plays. Window records
    // played later replace the origin and extent set here.
    GdiPlayer player(image, QTransform(), QSizeF(kDevicePerMm, kDevicePerMm), timeLimitMs);
    player.SetMapMode(mmAnisotropic);
    player.SetViewportExt(QSizeF(size.width, size.height));
    player.SetWindowOrg(window->topLeft());
    player.SetWindowExt(window->size());
    ForEachRecord(data, at, [&](const Record& r) {
      Play(player, r);
      // Playback stops after the first record that leaves the player out of time, and the image
      // keeps whatever was drawn up to then.
      return !player.OutOfTime();
    });
  }
  return image;
}

}  // namespace dorix
