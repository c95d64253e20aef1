/*
 * Checks the picture helpers that run without a file decoder: the fitted-size arithmetic for a
 * box, area-averaging shrinks, EXIF orientation parsing on damaged payloads, and round trips
 * between Bitmap and QImage. Each data-driven slot is fed one row at a time from its _data twin,
 * and no slot depends on another.
 */
#include <QtTest>

#include "Fixtures.h"
#include "media/BitmapShrink.h"
#include "media/Exif.h"
#include "media/Picture.h"

using namespace dorix;

class FitTest : public QObject {
  Q_OBJECT

 private slots:
  void fittedSize_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("same aspect") << QSize(1600, 1200) << QSize(400, 300) << QSize(400, 300);
    // Height sets the scale here: 1000 * 500 / 900 = 555.6. The expected 555 shows that the other
    // side is rounded down, not to the nearest pixel.
    QTest::newRow("height overflows more") << QSize(1000, 900) << QSize(1000, 500) << QSize(555, 500);
    QTest::newRow("fits: never enlarged") << QSize(300, 200) << QSize(1000, 500) << QSize(300, 200);
    QTest::newRow("surface 800x600") << QSize(1000, 900) << QSize(800, 600) << QSize(666, 600);
    QTest::newRow("width overflows more") << QSize(2000, 500) << QSize(1000, 500) << QSize(1000, 250);
    // 10 * 1000 / 1001 = 9.99, and this gives 9, so the result is truncated here too.
    QTest::newRow("only width too big") << QSize(1001, 10) << QSize(1000, 500) << QSize(1000, 9);
    QTest::newRow("exact thirds stay exact") << QSize(900, 300) << QSize(300, 300) << QSize(300, 100);
    // A box with a zero side counts as no box and leaves the picture at its own size.
    QTest::newRow("no box width") << QSize(1600, 1200) << QSize(0, 300) << QSize(1600, 1200);
    QTest::newRow("no box height") << QSize(1600, 1200) << QSize(400, 0) << QSize(1600, 1200);
    // Scaling 10000 x 1 by 100 / 10000 would give a height of 0.01. The expected 1 shows that a
    // side never drops to zero.
    QTest::newRow("sliver keeps a pixel") << QSize(10000, 1) << QSize(100, 100) << QSize(100, 1);
  }
  void fittedSize() {
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QSize, fitted);
    QCOMPARE(FittedSize(picture.width(), picture.height(), box.width(), box.height()), fitted);
  }

  void shrinkAveragesAreas() {
    // A flat colour stays exact at any ratio.
    Bitmap flat(97, 61);
    // A mean of equal values is that value, so every output pixel must keep the fill exactly,
    // whatever remainders 97 / 13 and 61 / 7 leave.
    flat.Fill(0x123456);
    const Bitmap small = ShrinkBitmap(flat, 13, 7);
    QCOMPARE(small.Width(), 13);
    QCOMPARE(small.Height(), 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) QCOMPARE(small.PixelAt(x, y), 0x123456u);

    // A one-pixel checkerboard halved is mid-grey everywhere: no pixel is simply dropped.
    Bitmap checker(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) checker.SetPixel(x, y, (x + y) % 2 ? 0xffffff : 0);
    // Each 2 x 2 source block holds two white and two black pixels, which average 127.5, so the
    // low channel must land within one of 128.
    const Bitmap half = ShrinkBitmap(checker, 32, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) QVERIFY(std::abs(int(half.PixelAt(x, y) & 0xff) - 128) <= 1);

    // Integer ratios give each block's mean; a random picture checks the bookkeeping.
    const Bitmap photo = test::PhotoLike(90, 60, 5);
    const Bitmap third = ShrinkBitmap(photo, 30, 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x)
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx) sum += photo.Row(y * 3 + dy)[(x * 3 + dx) * 3 + c];
          // (sum + 4) / 9 is the rounded mean of the 3 x 3 block; for example, a sum of 1000 gives
          // 111. Row bytes hold three channels per pixel, so channel c of pixel x is at x * 3 + c.
          QVERIFY(std::abs(third.Row(y)[x * 3 + c] - (sum + 4) / 9) <= 1);
        }
  }

  void exifOrientationIgnoresDamage_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("orientation");
    const QByteArray good =
        QByteArray("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 32);
    QTest::newRow("well formed") << good << 6;
    QTest::newRow("not exif") << QByteArray("JFIF\0\0II*\0\x08\0\0\0", 14) << 1;
    QTest::newRow("directory past end") << QByteArray(good).replace(10, 1, "\xf0") << 1;
    QTest::newRow("entry cut off") << good.left(20) << 1;
    QTest::newRow("value out of range") << QByteArray(good).replace(24, 1, "\x09") << 1;
    QTest::newRow("wrong type") << QByteArray(good).replace(18, 1, "\x04") << 1;
    QTest::newRow("bad byte order") << QByteArray(good).replace(6, 2, "XX") << 1;
    // Even when the entry count reads 0xffff, the single entry that is present is still found and
    // gives 6.
    QTest::newRow("huge entry count") << QByteArray(good).replace(14, 2, "\xff\xff") << 6;
  }
  void exifOrientationIgnoresDamage() {
    QFETCH(QByteArray, payload);
    QFETCH(int, orientation);
    QCOMPARE(ExifOrientation(reinterpret_cast<const uint8_t*>(payload.constData()), payload.size()),
             orientation);
  }

  void conversionsKeepPixels() {
    const Bitmap photo = test::PhotoLike(33, 17);
    const QImage image = BitmapToImage(photo);
    QCOMPARE(image.size(), QSize(33, 17));
    QCOMPARE(image.pixel(5, 7), ColorFromBGR(photo.PixelAt(5, 7)).rgb());
    QVERIFY(ImageToBitmap(image) == photo);
    // The packed value keeps the first colour channel in its low byte, so 0x332211 reads as red
    // 0x11, green 0x22 and blue 0x33.
    QCOMPARE(ColorFromBGR(0x00332211), QColor(0x11, 0x22, 0x33));
  }
};

QTEST_GUILESS_MAIN(FitTest)
#include "FitTest.moc"
