#include <QtTest>

#include "Fixtures.h"
#include "media/BitmapShrink.h"
#include "media/Picture.h"
#include "support/TestSupport.h"

using namespace dorix;
using test::GifFrame;
using test::GifRecipe;

Q_DECLARE_METATYPE(dorix::FitBox)

namespace {

Bitmap Decode(const QByteArray& gif, FitBox box = {}) {
  return DecodeGif(reinterpret_cast<const uint8_t*>(gif.constData()), gif.size(), box);
}

QString DecodeError(const QByteArray& bytes) {
  try {
    Decode(bytes);
  } catch (const PictureError& e) {
    return e.what();
  }
  return "no error";
}

const std::vector<QColor> kPalette = {Qt::black, Qt::red, Qt::green, Qt::blue};
constexpr uint32_t kRed = 0x0000ff, kGreen = 0x00ff00, kBlue = 0xff0000, kBlack = 0;

GifFrame Frame(int left, int top, int w, int h, uint8_t index) {
  GifFrame f;
  f.left = left;
  f.top = top;
  f.width = w;
  f.height = h;
  f.pixels.assign(static_cast<size_t>(w * h), index);
  return f;
}

// Each row of the frame in its own colour index, so misplaced rows show.
GifFrame Striped(int w, int h, bool interlace) {
  GifFrame f = Frame(0, 0, w, h, 0);
  f.interlace = interlace;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.pixels[y * w + x] = static_cast<uint8_t>(y % 4);
  return f;
}

}  // namespace

class GifTest : public QObject {
  Q_OBJECT

 private slots:
  // The first frame on the logical screen: background colour around it and under its
  // transparent pixels, the frame clipped to the screen, later frames never drawn.
  void firstImageOnItsScreen() {
    GifFrame first = Frame(2, 1, 8, 3, 1);
    first.pixels[1 * 8 + 1] = 3;
    first.transparent = 3;
    const QByteArray gif = test::MakeGif({8, 6, kPalette, 2, {first, Frame(0, 0, 8, 6, 3)}});
    const Bitmap b = Decode(gif);
    QCOMPARE(b.Width(), 8);
    QCOMPARE(b.Height(), 6);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool inFrame = x >= 2 && y >= 1 && y < 4;
        const bool hole = x == 3 && y == 2;
        QCOMPARE(b.PixelAt(x, y), inFrame && !hole ? kRed : kGreen);
      }
  }

  void rowsLandInPlace_data() {
    QTest::addColumn<bool>("interlace");
    QTest::newRow("sequential") << false;
    QTest::newRow("interlaced") << true;
  }
  void rowsLandInPlace() {
    QFETCH(bool, interlace);
    const Bitmap b = Decode(test::MakeGif({5, 11, kPalette, 0, {Striped(5, 11, interlace)}}));
    static const uint32_t kByIndex[] = {kBlack, kRed, kGreen, kBlue};
    for (int y = 0; y < 11; ++y) QCOMPARE(b.PixelAt(4, y), kByIndex[y % 4]);
  }

  void localPaletteWins() {
    GifFrame f = Frame(0, 0, 2, 2, 0);
    f.palette = {Qt::blue, Qt::white};
    QCOMPARE(Decode(test::MakeGif({2, 2, kPalette, 0, {f}})).PixelAt(1, 1), kBlue);
  }

  // A two-colour table with 8-bit pixel data: indices past the table are black.
  void indexPastThePaletteIsBlack() {
    std::vector<QColor> wide(256, Qt::white);
    wide[0] = Qt::red;
    GifFrame f = Frame(0, 0, 4, 1, 0);
    f.pixels = {0, 1, 200, 255};
    QByteArray gif = test::MakeGif({4, 1, wide, 0, {f}});
    gif[10] = char(uint8_t(gif[10]) & 0xf8);  // the table now claims two entries...
    gif.remove(13 + 6, 254 * 3);              // ...and holds two
    const Bitmap b = Decode(gif);
    QCOMPARE(b.PixelAt(0, 0), kRed);
    QCOMPARE(b.PixelAt(1, 0), 0xffffffu);
    QCOMPARE(b.PixelAt(2, 0), kBlack);
    QCOMPARE(b.PixelAt(3, 0), kBlack);
  }

  void screenWithoutSizeTakesTheImageExtent() {
    const Bitmap b = Decode(test::MakeGif({0, 0, kPalette, 0, {Frame(1, 2, 3, 4, 1)}}));
    QCOMPARE(b.Width(), 4);
    QCOMPARE(b.Height(), 6);
    QCOMPARE(b.PixelAt(3, 5), kRed);
  }

  void refusesBadInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray good = test::MakeGif({4, 4, kPalette, 0, {Frame(0, 0, 4, 4, 1)}});
    QTest::newRow("empty") << QByteArray() << "Invalid GIF signature";
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n", 8) << "Invalid GIF signature";
    QTest::newRow("version 88a") << QByteArray("GIF88a").append(good.mid(6)) << "Unsupported GIF version";
    QTest::newRow("signature only") << QByteArray("GIF") << "Unsupported GIF version";
    QTest::newRow("screen only") << good.left(13 + 12) << "Invalid GIF data";
    QTest::newRow("no image at all") << good.left(13 + 12).append(';') << "Invalid GIF data";
    QTest::newRow("cut in the image header") << good.left(13 + 12 + 5) << "Invalid GIF data";
    // 29 bytes claiming a 65535 x 65535 screen: refused before any allocation.
    const QByteArray tiny("GIF89a\xff\xff\xff\xff\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 29);
    QTest::newRow("29 bytes, 65535 x 65535") << tiny << "Picture is too large (65535 x 65535 pixels)";
  }
  void refusesBadInput() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QCOMPARE(DecodeError(bytes), message);
  }

  // giflib hands out rows until the data runs out (it reads whole 255-byte data
  // blocks): those rows show, the rest is background.
  void truncatedRasterKeepsTheRowsBefore() {
    GifFrame f = Frame(0, 0, 64, 64, 0);
    uint32_t seed = 7;
    for (uint8_t& p : f.pixels) p = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 30);
    const QByteArray gif = test::MakeGif({64, 64, kPalette, 2, {f}});
    const Bitmap full = Decode(gif);
    const Bitmap cut = Decode(gif.left(gif.size() / 2));
    QCOMPARE(cut.Width(), 64);
    QCOMPARE(cut.Height(), 64);
    QCOMPARE(std::memcmp(cut.Row(0), full.Row(0), 64 * 3), 0);
    QCOMPARE(cut.PixelAt(63, 63), kGreen);
    QVERIFY(!(cut == full));
  }

  // A frame reaching below and right of the logical screen: what lies outside is
  // dropped, full size or fitted (an overrun of one row shows in the sanitizer pass).
  void frameBeyondTheScreenIsClipped_data() {
    QTest::addColumn<FitBox>("box");
    QTest::newRow("full size") << FitBox{};
    QTest::newRow("fitted") << FitBox{4, 3};
  }
  void frameBeyondTheScreenIsClipped() {
    QFETCH(FitBox, box);
    const QByteArray gif = test::MakeGif({8, 6, kPalette, 2, {Frame(3, 4, 9, 7, 1)}});
    const Bitmap b = Decode(gif, box);
    if (!box.IsSet()) {
      QCOMPARE(b.Width(), 8);
      QCOMPARE(b.Height(), 6);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) QCOMPARE(b.PixelAt(x, y), x >= 3 && y >= 4 ? kRed : kGreen);
    } else {
      QCOMPARE(b.Width(), 4);
      QCOMPARE(b.Height(), 3);
      QCOMPARE(b.PixelAt(0, 0), kGreen);
      QCOMPARE(b.PixelAt(3, 2), kRed);
    }
  }

  // Rows shrunk as they are decoded give what shrinking the whole picture gives, in
  // every order the rows may come and with rows that never come.
  void fittedDecodeIsTheShrunkPicture_data() {
    QTest::addColumn<QByteArray>("gif");
    QTest::addColumn<FitBox>("box");
    GifFrame noise = Frame(0, 0, 61, 47, 0);
    uint32_t seed = 11;
    for (uint8_t& p : noise.pixels) p = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 30);
    GifFrame interlaced = noise;
    interlaced.interlace = true;
    GifFrame holed = noise;
    holed.transparent = 3;
    const QByteArray full = test::MakeGif({61, 47, kPalette, 2, {noise}});
    QTest::newRow("sequential") << full << FitBox{20, 20};
    QTest::newRow("interlaced") << test::MakeGif({61, 47, kPalette, 2, {interlaced}}) << FitBox{13, 40};
    QTest::newRow("transparent holes") << test::MakeGif({61, 47, kPalette, 2, {holed}}) << FitBox{30, 30};
    QTest::newRow("frame smaller than the screen")
        << test::MakeGif({90, 70, kPalette, 2, {Frame(10, 20, 30, 25, 1), noise}}) << FitBox{32, 18};
    QTest::newRow("truncated raster") << full.left(full.size() / 2) << FitBox{25, 25};
    QTest::newRow("one row") << test::MakeGif({40, 1, kPalette, 2, {Frame(0, 0, 40, 1, 1)}}) << FitBox{7, 7};
  }
  void fittedDecodeIsTheShrunkPicture() {
    QFETCH(QByteArray, gif);
    QFETCH(FitBox, box);
    const Bitmap whole = Decode(gif);
    const PixelSize fitted = FitInBox(whole.Width(), whole.Height(), box);
    QVERIFY(fitted.width < whole.Width());
    QCOMPARE(Decode(gif, box), ShrinkBitmap(whole, fitted.width, fitted.height));
  }

  // A picture that fits its box is decoded as it is.
  void boxLargerThanThePictureChangesNothing() {
    const QByteArray gif = test::MakeGif({5, 11, kPalette, 0, {Striped(5, 11, true)}});
    QCOMPARE(Decode(gif, {100, 100}), Decode(gif));
  }

  void fileEntryPoint() {
    test::Scratch scratch;
    const std::string path =
        scratch.Write("anim.gif", test::MakeGif({3, 2, kPalette, 0, {Frame(0, 0, 3, 2, 1)}}));
    Bitmap target;
    LoadGifToBitmap(target, path);
    QCOMPARE(target.PixelAt(2, 1), kRed);
    QVERIFY_THROWS_EXCEPTION(PictureError, LoadGifToBitmap(target, scratch.Write("bad.gif", "GIF89a")));
    QCOMPARE(target.Width(), 3);
  }
};

QTEST_GUILESS_MAIN(GifTest)
#include "GifTest.moc"
