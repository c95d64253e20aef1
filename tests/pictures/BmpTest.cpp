#include <QBuffer>
#include <QtTest>

#include "media/BitmapShrink.h"
#include "media/Picture.h"
#include "media/RasterReader.h"

using namespace dorix;

namespace {

void Put16(QByteArray& b, int v) {
  b.append(char(v & 0xff)).append(char(v >> 8 & 0xff));
}
void Put32(QByteArray& b, int v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16 & 0xffff);
}

// A run-length bitmap of width x height, 8 or 4 bits, with a 16-colour palette.
QByteArray RleBmp(int width, int height, int bpp, const QByteArray& pixels) {
  QByteArray palette;
  for (int i = 0; i < 16; ++i)
    palette.append(char(i * 16)).append(char(255 - i * 16)).append(char(i * 7)).append('\0');
  QByteArray b("BM");
  const int offset = 14 + 40 + palette.size();
  Put32(b, offset + pixels.size());
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40), Put32(b, width), Put32(b, height), Put16(b, 1), Put16(b, bpp), Put32(b, bpp == 8 ? 1 : 2);
  Put32(b, pixels.size()), Put32(b, 2835), Put32(b, 2835), Put32(b, 16), Put32(b, 0);
  return b + palette + pixels;
}

QByteArray Bytes(std::initializer_list<int> v) {
  QByteArray b;
  for (int x : v) b.append(char(x));
  return b;
}

// A palette picture written by Qt's own writer (1, 4 or 8 bits a pixel by its colours).
QByteArray IndexedBmp(int width, int height, int colours) {
  QImage image(width, height, QImage::Format_Indexed8);
  QList<QRgb> table;
  for (int i = 0; i < colours; ++i) table << qRgb(i * 255 / colours, 255 - i * 255 / colours, (i * 97) % 256);
  image.setColorTable(table);
  uint32_t seed = 3;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, ((seed = seed * 1664525u + 1013904223u) >> 24) % colours);
  if (colours == 2) image = image.convertToFormat(QImage::Format_Mono);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return out;
}

QByteArray SavedBmp(const QImage& image) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return out;
}

QImage Noise(int width, int height, QImage::Format format) {
  QImage image(width, height, format);
  uint32_t seed = 5;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, 0xff000000u | ((seed = seed * 1664525u + 1013904223u) >> 8));
  return image;
}

// A plain 32-bit bitmap, the fourth byte of each pixel unused.
QByteArray Bmp32(int width, int height) {
  const QImage image = Noise(width, height, QImage::Format_RGB32);
  QByteArray b("BM");
  Put32(b, 14 + 40 + width * height * 4);
  Put32(b, 0);
  Put32(b, 14 + 40);
  Put32(b, 40), Put32(b, width), Put32(b, height), Put16(b, 1), Put16(b, 32), Put32(b, 0);
  Put32(b, width * height * 4), Put32(b, 2835), Put32(b, 2835), Put32(b, 0), Put32(b, 0);
  for (int y = height - 1; y >= 0; --y)
    b.append(reinterpret_cast<const char*>(image.constScanLine(y)), width * 4);
  return b;
}

Bitmap IntoBox(const QByteArray& bmp, FitBox box) {
  return DecodeBmpIntoBox(reinterpret_cast<const uint8_t*>(bmp.constData()), static_cast<size_t>(bmp.size()),
                          box);
}

}  // namespace

Q_DECLARE_METATYPE(dorix::FitBox)

class BmpTest : public QObject {
  Q_OBJECT

 private slots:
  // Decoded into the box as the rows come, the picture is what Qt's reader gives
  // shrunk as a whole.
  void intoTheBoxIsTheShrunkPicture_data() {
    QTest::addColumn<QByteArray>("bmp");
    QTest::addColumn<FitBox>("box");
    QTest::newRow("8 bits") << IndexedBmp(61, 47, 200) << FitBox{20, 20};
    QTest::newRow("4 bits") << IndexedBmp(33, 50, 16) << FitBox{9, 30};
    QTest::newRow("1 bit") << IndexedBmp(70, 9, 2) << FitBox{35, 9};
    QTest::newRow("24 bits") << SavedBmp(Noise(45, 31, QImage::Format_RGB32)) << FitBox{17, 17};
    QTest::newRow("32 bits") << Bmp32(29, 40) << FitBox{10, 10};
    // Runs, an absolute run (odd length, padded), a delta, end of line and of picture.
    QTest::newRow("RLE8") << RleBmp(12, 6, 8, Bytes({5, 3, 0, 3, 7, 8, 9, 0, 4, 2, 0, 0, 12, 1, 0,
                                                     0, 0, 2, 3, 1, 2, 5, 0, 0, 6, 9, 6, 10, 0, 1}))
                          << FitBox{5, 5};
    QTest::newRow("RLE4") << RleBmp(10, 4, 4,
                                    Bytes({6, 0x12, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 10, 0xab, 0, 1}))
                          << FitBox{4, 4};
    QTest::newRow("RLE8 cut short") << RleBmp(8, 8, 8, Bytes({8, 5, 0, 0, 8, 6, 0, 0, 4, 7})) << FitBox{3, 3};
  }
  void intoTheBoxIsTheShrunkPicture() {
    QFETCH(QByteArray, bmp);
    QFETCH(FitBox, box);
    const Bitmap whole = ImageToBitmap(ReadBmp(bmp));
    const PixelSize fitted = FitInBox(whole.Width(), whole.Height(), box);
    QVERIFY(fitted.width < whole.Width() || fitted.height < whole.Height());
    QCOMPARE(IntoBox(bmp, box), ShrinkBitmap(whole, fitted.width, fitted.height));
  }

  // What gains nothing, or what this path does not read, goes to the general reader.
  void othersGoToTheGeneralReader() {
    QVERIFY(IntoBox(IndexedBmp(20, 10, 200), {40, 40}).IsEmpty());  // fits already
    QVERIFY(IntoBox(IndexedBmp(20, 10, 200), {}).IsEmpty());        // no box
    QByteArray masks = Bmp32(40, 30);
    masks[30] = 3;                                // bit fields
    QVERIFY(IntoBox(masks, {10, 10}).IsEmpty());  // left to Qt's reader
    QVERIFY(IntoBox("BM", {10, 10}).IsEmpty());
  }

  // A run-length file of a few hundred bytes declaring 11000 x 11000 pixels comes out
  // at the box's size without ever holding the full picture.
  void hugeDeclaredPictureComesOutFitted() {
    const QByteArray bmp = RleBmp(11000, 11000, 8, Bytes({200, 3, 0, 1}));
    const Bitmap b = IntoBox(bmp, {1920, 1080});
    QCOMPARE(b.Width(), 1080);
    QCOMPARE(b.Height(), 1080);
  }

  void tooLargeIsRefused() {
    QVERIFY_THROWS_EXCEPTION(PictureError, IntoBox(RleBmp(20000, 20000, 8, Bytes({0, 1})), {100, 100}));
  }
};

QTEST_MAIN(BmpTest)
#include "BmpTest.moc"
