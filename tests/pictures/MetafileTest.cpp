/*
 * Plays WMF and EMF byte streams built by hand through RenderWmf and RenderEmf and checks pixels
 * of the QImage that comes back. The records are put together with the fixture writers: Add takes
 * a function or record type and its parameter values, AddBytes a raw payload, and Finish ends the
 * stream, with a placeable header or a frame for the size. The helpers here pack 32-bit values,
 * float bit patterns, UTF-16 text and a 2 x 2 bitmap into record payloads. Bad headers are checked
 * by the PictureError message. Damaged records and the time limit are checked by whether shapes
 * drawn before and after them are still there.
 */
#include <QtTest>
#include <cstring>

#include "Fixtures.h"
#include "media/Metafile.h"

using namespace dorix;
using test::EmfWriter;
using test::Put16;
using test::Put32;
using test::WmfWriter;

namespace {

// WMF functions.
enum : uint16_t {
  wSaveDc = 0x001E,
  wRestoreDc = 0x0127,
  wSetTextColor = 0x0209,
  wSetBkMode = 0x0102,
  wSetWindowOrg = 0x020B,
  wSetWindowExt = 0x020C,
  wCreatePen = 0x02FA,
  wCreateBrush = 0x02FC,
  wCreateFont = 0x02FB,
  wSelectObject = 0x012D,
  wDeleteObject = 0x01F0,
  wPolygon = 0x0324,
  wEllipse = 0x0418,
  wRectangle = 0x041B,
  wExtTextOut = 0x0A32,
  wStretchDib = 0x0F43,
};

// EMF record types.
enum : uint32_t {
  ePolygon16 = 86,
  eSetWindowExt = 9,
  eSetViewportExt = 11,
  eSetMapMode = 17,
  eSetBkMode = 18,
  eSetTextColor = 24,
  eIntersectClip = 30,
  eSaveDc = 33,
  eRestoreDc = 34,
  eSetWorldTransform = 35,
  eSelectObject = 37,
  eCreateBrush = 39,
  eEllipse = 42,
  eRectangle = 43,
  eBeginPath = 59,
  eEndPath = 60,
  eFillPath = 62,
  eStretchDiBits = 81,
  eCreateFont = 82,
  eExtTextOutW = 84,
};

constexpr int kTransparent = 1;  // background mode

// A solid brush record for each writer: colour as 0x00BBGGRR.
std::vector<int> WmfBrush(uint32_t color) {
  // Style, then the colour split into its low and high 16-bit words, then the hatch; 0x0000ff
  // gives {0, 0x00ff, 0, 0}, which is red in the 0x00BBGGRR order.
  return {0, int(color & 0xffff), int(color >> 16), 0};
}

// Defaults are no fitting box and the library's own time limit, matching what a caller passes when
// nothing is set.
QImage Wmf(const QByteArray& bytes, FitBox box = {}, int limit = kMetafileTimeLimitMs) {
  return RenderWmf(bytes, box, limit);
}
QImage Emf(const QByteArray& bytes, FitBox box = {}, int limit = kMetafileTimeLimitMs) {
  return RenderEmf(bytes, box, limit);
}

template <typename Render>
QString Error(Render render, const QByteArray& bytes) {
  try {
    render(bytes, {}, kMetafileTimeLimitMs);
  } catch (const PictureError& e) {
    return e.what();
  }
  return "no error";
}

// Counts mostly opaque pixels (alpha over 200) within 60 of the colour in each channel, over the
// rectangle with its right and bottom edges included, so text that is anti-aliased still counts.
int CountNear(const QImage& image, QColor color, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() > 200 && std::abs(c.red() - color.red()) < 60 &&
          std::abs(c.green() - color.green()) < 60 && std::abs(c.blue() - color.blue()) < 60)
        ++n;
    }
  return n;
}

// A 2 x 2 picture: red, green over blue, white.
QImage Quad() {
  // RGB32 has no alpha, so all four pixels are opaque.
  QImage q(2, 2, QImage::Format_RGB32);
  q.setPixelColor(0, 0, Qt::red);
  q.setPixelColor(1, 0, Qt::green);
  q.setPixelColor(0, 1, Qt::blue);
  q.setPixelColor(1, 1, Qt::white);
  return q;
}

// Each UTF-16 unit goes out as 16 bits; no terminator is added.
QByteArray Utf16Text(const QString& s) {
  QByteArray b;
  for (QChar c : s) Put16(b, c.unicode());
  return b;
}

QByteArray Ints(const std::vector<int32_t>& v) {
  QByteArray b;
  for (int32_t i : v) Put32(b, i);
  return b;
}

// The float's bit pattern is copied unchanged, as the world transform record stores its six
// factors.
QByteArray Float(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  QByteArray b;
  Put32(b, bits);
  return b;
}

// A 2 x 2 bitmap stretched onto 40 x 40 at (10, 10), then blue text at (10, 80).
QByteArray WmfBitmapAndText() {
  QByteArray stretch;  // copy, all 2 x 2 of the bitmap onto 40 x 40 at (10, 10)
  for (int w : {0x0020, 0x00CC, 0, 2, 2, 0, 0, 40, 40, 10, 10}) Put16(stretch, w);
  QByteArray text;
  for (int w : {80, 10, 5, 0}) Put16(text, w);  // y, x, length, options
  text += "Hello";
  // The zero byte makes the five letters an even six bytes, so the payload is a whole number of
  // 16-bit words.
  text.append('\0');
  return WmfWriter()
      .AddBytes(wStretchDib, stretch + test::PackedDib(Quad()))
      .Add(wSetBkMode, {kTransparent})
      .Add(wSetTextColor, {0x0000, 0x00ff})  // blue
      .AddBytes(wCreateFont,
                [] {
                  QByteArray f;
                  // Height -14, then width, escapement and orientation at 0, then weight 700.
                  for (int w : {-14, 0, 0, 0, 700}) Put16(f, w);
                  // Zero bytes for the fields between the weight and the face name.
                  f += QByteArray(8, '\0');
                  f += "DejaVu Sans";
                  f.append('\0');
                  return f;
                }())
      .Add(wSelectObject, {0})
      .AddBytes(wExtTextOut, text)
      .Finish(true, 0, 0, 100, 100, 96);
}

// The same in EMF records: bounds, destination, source, bitmap offsets and sizes,
// usage, raster operation, destination size; text at its reference point.
QByteArray EmfBitmapAndText() {
  const QByteArray dib = test::PackedDib(Quad());
  const QByteArray stretch =
      Ints({0, 0, 0, 0, 10, 10, 0, 0, 2, 2, 80, 40, 120, int(dib.size() - 40), 0, 0x00CC0020, 40, 40}) + dib;
  QByteArray font = Ints({1, -14, 0, 0, 0, 400, 0, 0});  // slot, height ... weight, flag bytes
  font += Utf16Text("DejaVu Sans");
  // The face name field holds 64 bytes; 11 UTF-16 units take 22 of them and the rest are zero.
  font += QByteArray(64 - 22, '\0');
  const QString hello = "Hello";
  // The eight-byte record head plus these 17 values come to 76 bytes, the offset given for the
  // string, so the letters follow at once; the reference point is (10, 80).
  QByteArray text = Ints({0, 0, 0, 0, 1, 0, 0, 10, 80, int(hello.size()), 76, 0, 0, 0, 0, 0, 0});
  text += Utf16Text(hello);
  return EmfWriter()
      .AddBytes(eStretchDiBits, stretch)
      .Add(eSetBkMode, {kTransparent})
      .Add(eSetTextColor, {0xff0000})
      .AddBytes(eCreateFont, font)
      .Add(eSelectObject, {1})
      .AddBytes(eExtTextOutW, text)
      .Finish(0, 0, 2646, 2646);
}

}  // namespace

class MetafileTest : public QObject {
  Q_OBJECT

 private slots:
  void wmfShapesAndObjects() {
    // Slot 0 a pen, slot 1 a red brush; deleting slot 0 makes the next object take it.
    const QByteArray wmf = WmfWriter()
                               .Add(wSetWindowOrg, {0, 0})
                               .Add(wSetWindowExt, {100, 100})
                               .Add(wCreatePen, {5, 0, 0, 0, 0})  // null pen
                               .Add(wCreateBrush, WmfBrush(0x0000ff))
                               .Add(wSelectObject, {0})
                               .Add(wDeleteObject, {0})
                               .Add(wCreateBrush, WmfBrush(0xff0000))  // blue, into slot 0
                               .Add(wSelectObject, {1})
                               .Add(wRectangle, {40, 40, 0, 0})  // bottom, right, top, left
                               .Add(wSelectObject, {0})
                               .Add(wEllipse, {100, 100, 60, 60})
                               .Add(wPolygon, {3, 0, 60, 40, 60, 0, 100})
                               .Finish(false);
    const QImage image = Wmf(wmf);
    QCOMPARE(image.size(), QSize(100, 100));  // no placeable header: the window's size
    // The red rectangle covers 0..40, the blue ellipse 60..100 and the blue triangle (0,60),
    // (40,60), (0,100).
    QCOMPARE(image.pixelColor(20, 20), QColor(Qt::red));
    QCOMPARE(image.pixelColor(80, 80), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(5, 80), QColor(Qt::blue));  // inside the triangle
    // The triangle's slanted edge is x + y = 100, and 35 + 95 = 130 lies past it, so nothing is
    // drawn there.
    QCOMPARE(image.pixelColor(35, 95), QColor(Qt::transparent));
    QCOMPARE(image.pixelColor(62, 62), QColor(Qt::transparent));  // outside the ellipse's curve
  }

  void bitmapAndText_data() {
    QTest::addColumn<bool>("enhanced");
    QTest::newRow("wmf") << false;
    QTest::newRow("emf") << true;
  }
  void bitmapAndText() {
    QFETCH(bool, enhanced);
    const QImage image = enhanced ? Emf(EmfBitmapAndText()) : Wmf(WmfBitmapAndText());
    QCOMPARE(image.size(), QSize(100, 100));
    QCOMPARE(image.pixelColor(14, 14), QColor(Qt::red));
    QCOMPARE(image.pixelColor(45, 14), QColor(Qt::green));
    QCOMPARE(image.pixelColor(14, 45), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(45, 45), QColor(Qt::white));
    QVERIFY(CountNear(image, Qt::blue, QRect(10, 80, 60, 20)) > 20);
    QCOMPARE(CountNear(image, Qt::blue, QRect(70, 55, 30, 45)), 0);
  }

  void emfMappingPathsAndClipping() {
    const QByteArray emf =
        EmfWriter()
            .Add(eCreateBrush, {1, 0, 0x0000ff, 0})      // red
            .Add(eCreateBrush, {2, 0, 0xff0000, 0})      // blue
            .Add(eCreateBrush, {3, 0, 0x00ff00, 0})      // green
            .Add(eSelectObject, {int32_t(0x80000008u)})  // null pen
            .Add(eSaveDc, {})
            .Add(eSetMapMode, {8})  // anisotropic: 1000 logical units onto 100 pixels
            .Add(eSetWindowExt, {1000, 1000})
            .Add(eSetViewportExt, {100, 100})
            .Add(eSelectObject, {1})
            .Add(eRectangle, {0, 0, 400, 400})
            .Add(eRestoreDc, {-1})  // back to one unit a pixel, white brush
            .Add(eSelectObject, {2})
            .AddBytes(eSetWorldTransform, Float(1) + Float(0) + Float(0) + Float(1) + Float(50) + Float(0))
            .Add(eEllipse, {0, 0, 40, 40})  // lands at 50..90, 0..40
            .AddBytes(eSetWorldTransform, Float(1) + Float(0) + Float(0) + Float(1) + Float(0) + Float(0))
            .Add(eSelectObject, {3})
            .Add(eBeginPath, {})
            .AddBytes(
                ePolygon16, Ints({0, 0, 0, 0, 3}) +
                                [] {
                                  QByteArray p;
                                  for (int v : {0, 60, 40, 60, 0, 100}) Put16(p, v);
                                  return p;
                                }())
            .Add(eEndPath, {})
            .Add(eFillPath, {0, 0, 0, 0})
            .Add(eIntersectClip, {60, 60, 80, 80})
            .Add(eSelectObject, {1})
            .Add(eRectangle, {50, 50, 100, 100})
            .Finish(0, 0, 2646, 2646);
    const QImage image = Emf(emf);
    QCOMPARE(image.size(), QSize(100, 100));
    // Red covers 0..40 after the 1000-to-100 mapping, the blue ellipse 50..90 after the shift by
    // 50, and between them at 45 nothing is drawn.
    QCOMPARE(image.pixelColor(20, 20), QColor(Qt::red));
    QCOMPARE(image.pixelColor(45, 20), QColor(Qt::transparent));
    QCOMPARE(image.pixelColor(70, 20), QColor(Qt::blue));
    // The triangle is drawn as a path and filled, so it has to be inside to show green.
    QCOMPARE(image.pixelColor(5, 80), QColor(Qt::green));
    // The red rectangle 50..100 shows only inside the 60..80 clip, so 70 is red while 55 and 90
    // are not.
    QCOMPARE(image.pixelColor(70, 70), QColor(Qt::red));
    QCOMPARE(image.pixelColor(55, 55), QColor(Qt::transparent));  // clipped away
    QCOMPARE(image.pixelColor(90, 90), QColor(Qt::transparent));
  }

  void drawnAtTheFittedSize() {
    const QByteArray emf = EmfWriter()
                               .Add(eCreateBrush, {1, 0, 0x0000ff, 0})
                               .Add(eSelectObject, {1})
                               .Add(eRectangle, {0, 0, 50, 100})
                               .Finish(0, 0, 2646, 2646);
    // A 100 x 100 picture fitted into 40 x 40 scales by 0.4, so the rectangle over the left half
    // covers columns 0..19.
    const QImage image = Emf(emf, {40, 40});
    QCOMPARE(image.size(), QSize(40, 40));
    QCOMPARE(image.pixelColor(10, 20), QColor(Qt::red));
    QCOMPARE(image.pixelColor(30, 20), QColor(Qt::transparent));
  }

  void refusesBadHeaders_data() {
    QTest::addColumn<bool>("enhanced");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString invalid = "Metafile is not valid";
    const QByteArray wmf = WmfWriter().Add(wRectangle, {10, 10, 0, 0}).Finish(true, 0, 0, 100, 100, 96);
    QTest::newRow("wmf empty") << false << QByteArray() << invalid;
    QTest::newRow("wmf header cut") << false << wmf.left(30) << invalid;
    // Bytes 14 and 15 of the placeable header hold the units an inch; zero would leave the size
    // undefined.
    QTest::newRow("wmf inch 0") << false << QByteArray(wmf).replace(14, 2, QByteArray(2, '\0')) << invalid;
    QTest::newRow("wmf bad version") << false << QByteArray(wmf).replace(26, 2, "\x01\x02") << invalid;
    QTest::newRow("wmf empty frame") << false << WmfWriter().Finish(true, 5, 5, 5, 90, 96) << invalid;
    // No placeable header and no window extent leaves no size to render at.
    QTest::newRow("wmf no size at all")
        << false << WmfWriter().Add(wRectangle, {1, 1, 0, 0}).Finish(false) << invalid;
    // 32767 units at 1 unit an inch is 32767 inches, and at 96 pixels an inch that is 32767 * 96 =
    // 3145632 pixels a side.
    QTest::newRow("wmf 32767 inches") << false << WmfWriter().Finish(true, 0, 0, 32767, 32767, 1)
                                      << "Picture is too large (3145632 x 3145632 pixels)";
    const QByteArray emf = EmfWriter().Add(eRectangle, {0, 0, 10, 10}).Finish(0, 0, 2646, 2646);
    QTest::newRow("emf empty") << true << QByteArray() << invalid;
    QTest::newRow("emf signature") << true << QByteArray(emf).replace(40, 4, "WMF ") << invalid;
    // The header size at byte 4 becomes 65535, well past the end of the file.
    QTest::newRow("emf header size past end")
        << true << QByteArray(emf).replace(4, 4, "\xff\xff\0\0") << invalid;
    QTest::newRow("emf inverted frame") << true << EmfWriter().Finish(100, 0, 0, 100) << invalid;
    QTest::newRow("emf no millimetres")
        << true << QByteArray(emf).replace(80, 4, QByteArray(4, '\0')) << invalid;
    // 200000000 hundredths of a millimetre is 2000000 mm, and 2000000 / 25.4 * 96 gives about
    // 7559055 pixels.
    QTest::newRow("emf two kilometres") << true << EmfWriter().Finish(0, 0, 200000000, 200000000)
                                        << "Picture is too large (7559055 x 7559055 pixels)";
  }
  void refusesBadHeaders() {
    QFETCH(bool, enhanced);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QCOMPARE(enhanced ? Error(&RenderEmf, bytes) : Error(&RenderWmf, bytes), message);
  }

  // Damaged records are skipped or end the playback; what came before stays drawn.
  void damagedRecordsKeepWhatWasDrawn_data() {
    QTest::addColumn<bool>("enhanced");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("laterDrawn");
    const auto wmf = [](const QByteArray& bad) {
      // A red square over 0..50 is drawn first, so pixel (25, 25) shows whether earlier drawing
      // survives the damaged record.
      QByteArray before = WmfWriter()
                              .Add(wCreateBrush, WmfBrush(0x0000ff))
                              .Add(wSelectObject, {0})
                              .Add(wRectangle, {50, 50, 0, 0})
                              .Finish(true, 0, 0, 100, 100, 96);
      before.chop(6);  // the end record
      // The record after the damaged one is a red square over 50..100, taken from a stream without
      // a placeable header whose first 18 bytes are dropped; its end record is kept, so the stream
      // is closed.
      return before + bad + WmfWriter().Add(wRectangle, {100, 100, 50, 50}).Finish(false).mid(18);
    };
    QByteArray sizePastEnd, zeroSize, pointsPastRecord, unknown, hugeDib;
    // A WMF record's 32-bit size counts 16-bit words, and 0x7fffffff words reach far past the
    // file.
    Put32(sizePastEnd, 0x7fffffff);
    Put16(sizePastEnd, wRectangle);
    Put32(zeroSize, 0);
    Put16(zeroSize, wRectangle);
    Put32(pointsPastRecord, 6);  // a polygon of 65535 points in a record of six words
    for (int w : {int(wPolygon), 65535, 1, 2}) Put16(pointsPastRecord, w);
    Put32(unknown, 4);
    // Two words of size, one of function and one parameter make the 4 words given, so the record
    // is well formed apart from its unknown function.
    for (int w : {0x0999, 7}) Put16(unknown, w);
    QByteArray dib = test::PackedDib(Quad());
    dib.replace(4, 8, QByteArray("\xff\xff\xff\x7f\xff\xff\xff\x7f", 8));  // 2^31-1 square
    QByteArray stretch;
    for (int w : {0x0020, 0x00CC, 0, 2, 2, 0, 0, 40, 40, 10, 10}) Put16(stretch, w);
    // Dropping the 18-byte header and the six-byte end record leaves only the bitmap record to
    // splice in.
    hugeDib = WmfWriter().AddBytes(wStretchDib, stretch + dib).Finish(false).mid(18);
    hugeDib.chop(6);
    // A size that cannot be trusted ends playback, so the later square is missing; the records
    // below are skipped and the square is drawn.
    QTest::newRow("wmf size past the end") << false << wmf(sizePastEnd) << false;
    QTest::newRow("wmf size zero") << false << wmf(zeroSize) << false;
    QTest::newRow("wmf polygon longer than its record") << false << wmf(pointsPastRecord) << true;
    QTest::newRow("wmf unknown function") << false << wmf(unknown) << true;
    QTest::newRow("wmf bitmap claims 2^31 square") << false << wmf(hugeDib) << true;

    // The 0xdead placeholder marks the spot; it is found by its little-endian type bytes and
    // replaced whole, using the low 16 bits of its size field, by the bad bytes, which bring their
    // own type and size.
    const auto emf = [](const QByteArray& bad) {
      QByteArray file = EmfWriter()
                            .Add(eCreateBrush, {1, 0, 0x0000ff, 0})
                            .Add(eSelectObject, {1})
                            .Add(eRectangle, {0, 0, 50, 50})
                            .AddBytes(0xdead, bad)  // placeholder, replaced below
                            .Add(eRectangle, {50, 50, 100, 100})
                            .Finish(0, 0, 2646, 2646);
      const qsizetype at = file.indexOf(QByteArray("\xad\xde\0\0", 4));
      const qsizetype size = uint8_t(file[at + 4]) | uint8_t(file[at + 5]) << 8;
      return file.replace(at, size, bad);
    };
    // A size running past the end, or smaller than the eight-byte record head, ends playback.
    QTest::newRow("emf size past the end")
        << true << emf(Ints({eRectangle, 0x7ffffff0, 0, 0, 9, 9})) << false;
    QTest::newRow("emf size below a header") << true << emf(Ints({eRectangle, 4, 0, 0, 9, 9})) << false;
    QTest::newRow("emf polygon count past record")
        << true << emf(Ints({ePolygon16, 32, 0, 0, 0, 0, 0x40000000, 0})) << true;
    QTest::newRow("emf bitmap offsets past record")
        << true << emf(Ints({eStretchDiBits, 80, 0, 0,        0, 0, 0, 0, 0, 0, 2, 2, -16, 40,
                             0x7fffffff,     16, 0, 0xCC0020, 9, 9}))
        << true;
    QTest::newRow("emf text longer than record")
        << true
        << emf(Ints({eExtTextOutW, 80, 0, 0, 0, 0, 1, 0, 0, 10, 10, 0x7fffffff, 76, 0, 0, 0, 0, 0, 0, 0}))
        << true;
    QTest::newRow("emf unknown type") << true << emf(Ints({0x7777, 12, 0})) << true;
  }
  void damagedRecordsKeepWhatWasDrawn() {
    QFETCH(bool, enhanced);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, laterDrawn);
    const QImage image = enhanced ? Emf(bytes) : Wmf(bytes);
    QCOMPARE(image.pixelColor(25, 25), QColor(Qt::red));
    QCOMPARE(image.pixelColor(75, 75), laterDrawn ? QColor(Qt::red) : QColor(Qt::transparent));
  }

  // Playback stops at its time limit with what it has drawn so far.
  void timeLimitEndsPlayback() {
    EmfWriter many;
    many.Add(eCreateBrush, {1, 0, 0x0000ff, 0}).Add(eSelectObject, {1});
    for (int i = 0; i < 50; ++i) many.Add(eRectangle, {0, 0, 100, 100});
    const QByteArray emf = many.Finish(0, 0, 2646, 2646);
    // A zero limit ends playback before any rectangle is drawn, while the default limit lets all
    // 50 through.
    QCOMPARE(Emf(emf, {}, 0).pixelColor(50, 50), QColor(Qt::transparent));
    QCOMPARE(Emf(emf).pixelColor(50, 50), QColor(Qt::red));
  }
};

QTEST_MAIN(MetafileTest)
#include "MetafileTest.moc"
