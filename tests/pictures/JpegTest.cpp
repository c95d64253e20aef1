/*
 * Runs the JPEG decoder over pictures made by the test fixtures: colour models, EXIF orientation,
 * decoding scaled into a fitting box, refusals and cut-off files. Decode hands raw bytes to
 * DecodeJpeg, and the pictures come back as Bitmaps that are compared sample by sample or by their
 * mean difference. Failures are checked by the text of the PictureError that is thrown. libjpeg's
 * own failures read "JPEG error #" followed by the message number from jerror.h, so a row can name
 * the libjpeg error it expects. The last test goes through the file entry point instead of bytes.
 */
#include <QtTest>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it; jerror.h gives the message numbers.
#include <jerror.h>
#include <jpeglib.h>

#include "Fixtures.h"
#include "media/Picture.h"
#include "support/TestSupport.h"

using namespace dorix;

namespace {

// With no box and scaled left true this is the ordinary decode; passing false gives the unscaled
// decode that scaledDecodeKeepsTheFittedSize uses as its reference.
Bitmap Decode(const QByteArray& jpeg, FitBox box = {}, bool scaled = true) {
  return DecodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.constData()), jpeg.size(), box, scaled);
}

// Folds success and failure into one string, the PictureError's message or "no error", so a data
// row can compare either with a single QCOMPARE; any other exception type passes through.
QString DecodeError(const QByteArray& bytes) {
  try {
    Decode(bytes);
  } catch (const PictureError& e) {
    return e.what();
  }
  return "no error";
}

// The text the decoder is expected to give when libjpeg stops with the given message number.
QString JpegError(int code) {
  return QString("JPEG error #%1").arg(code);
}

// Mean absolute difference per channel; JPEG is lossy, a wrong picture is far off.
double Difference(const Bitmap& a, const Bitmap& b) {
  // Bitmaps of different sizes give a huge difference, so every threshold check fails and no row
  // past the smaller bitmap is read.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 1e9;
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width() * 3; ++x) sum += std::abs(a.Row(y)[x] - b.Row(y)[x]);
  return sum / (a.Width() * a.Height() * 3.0);
}

// The start-of-frame marker, whose height and width follow at +5 and +7.
qsizetype FrameMarker(const QByteArray& jpeg) {
  // The scan starts past the two-byte start-of-image marker and stops while i + 9 is still inside
  // the array, so the writes at +5 to +8 stay in bounds; it finds baseline (0xC0) and progressive
  // (0xC2) frames and gives -1 when there is neither.
  for (qsizetype i = 2; i + 9 < jpeg.size(); ++i)
    if (uint8_t(jpeg[i]) == 0xff && (uint8_t(jpeg[i + 1]) == 0xc0 || uint8_t(jpeg[i + 1]) == 0xc2)) return i;
  return -1;
}

}  // namespace

class JpegTest : public QObject {
  Q_OBJECT

 private slots:
  void decodesEveryColourModel_data() {
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<bool>("grayscale");
    QTest::addColumn<bool>("cmyk");
    QTest::newRow("baseline colour") << false << false << false;
    QTest::newRow("progressive") << true << false << false;
    QTest::newRow("grayscale") << false << true << false;
    QTest::newRow("adobe cmyk") << false << false << true;
  }
  void decodesEveryColourModel() {
    QFETCH(bool, progressive);
    QFETCH(bool, grayscale);
    QFETCH(bool, cmyk);
    const Bitmap original = test::Blocks(64, 48);
    test::JpegOptions options;
    options.progressive = progressive;
    options.grayscale = grayscale;
    options.cmyk = cmyk;
    const Bitmap decoded = Decode(test::MakeJpeg(original, options));
    QCOMPARE(decoded.Width(), 64);
    QCOMPARE(decoded.Height(), 48);
    // Samples are taken at the centres of the 16-pixel blocks (8, 24, 40 ...), away from the edges
    // where JPEG blurs one colour into the next.
    for (int y = 8; y < 48; y += 16)
      for (int x = 8; x < 64; x += 16) {
        const uint32_t want = original.PixelAt(x, y), got = decoded.PixelAt(x, y);
        for (int shift : {0, 8, 16}) {
          int expected = (want >> shift) & 0xff;
          if (grayscale)
            expected = ((want & 0xff) * 299 + ((want >> 8) & 0xff) * 587 + (want >> 16) * 114) / 1000;
          QVERIFY2(
              std::abs(int((got >> shift) & 0xff) - expected) <= 12,
              qPrintable(QString("pixel %1,%2: %3 for %4").arg(x).arg(y).arg(got, 6, 16).arg(want, 6, 16)));
        }
      }
  }

  void standsUpright_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("bigEndian");
    // Every EXIF orientation in little-endian byte order, plus one rotated case in big-endian
    // order.
    for (int o = 1; o <= 8; ++o) QTest::addRow("orientation %d", o) << o << false;
    QTest::newRow("big-endian rotated") << 6 << true;
  }
  void standsUpright() {
    QFETCH(int, orientation);
    QFETCH(bool, bigEndian);
    const Bitmap upright = test::Blocks(64, 32, 16);
    // The stored pixels are the upright picture turned the way the orientation says it is stored,
    // so a correct decoder must turn them back.
    const Bitmap stored = ImageToBitmap(test::StoredFor(BitmapToImage(upright), orientation));
    test::JpegOptions options;
    options.quality = 100;
    options.orientation = orientation;
    options.bigEndianExif = bigEndian;
    const QByteArray jpeg = test::MakeJpeg(stored, options);
    // Colour blocks lose a little at their edges; a picture turned the wrong way is far off.
    const Bitmap decoded = Decode(jpeg);
    QVERIFY2(Difference(decoded, upright) < 8, qPrintable(QString::number(Difference(decoded, upright))));
    // With orientation 1 the stored picture is the upright one, so only the other orientations can
    // prove that a turn took place.
    if (orientation != 1) QVERIFY(Difference(decoded, stored) > 30);
    // Fitting takes the upright size: 64x32 into 16x16 is 16x8 whatever the storage.
    const Bitmap fitted = Decode(jpeg, {16, 16});
    QCOMPARE(fitted.Width(), 16);
    QCOMPARE(fitted.Height(), 8);
  }

  void scaledDecodeKeepsTheFittedSize_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<int>("orientation");
    QTest::newRow("quarter") << QSize(1600, 1200) << QSize(400, 300) << 1;
    QTest::newRow("uneven") << QSize(1600, 1200) << QSize(401, 299) << 1;
    QTest::newRow("height limits") << QSize(1000, 900) << QSize(1000, 500) << 1;
    QTest::newRow("eighth and less") << QSize(2048, 1536) << QSize(100, 100) << 1;
    QTest::newRow("sideways photo") << QSize(1200, 800) << QSize(300, 300) << 6;
    QTest::newRow("fits already") << QSize(300, 200) << QSize(1000, 500) << 1;
  }
  void scaledDecodeKeepsTheFittedSize() {
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(int, orientation);
    test::JpegOptions options;
    options.quality = 90;
    options.orientation = orientation;
    const QByteArray jpeg = test::MakeJpeg(test::PhotoLike(picture.width(), picture.height()), options);
    // Orientations 5 to 8 swap width and height, so a 1200 x 800 picture tagged 6 stands upright
    // as 800 x 1200, and that is the size the box is fitted to.
    const bool turned = orientation >= 5;
    const QSize upright = turned ? picture.transposed() : picture;
    const Bitmap scaled = Decode(jpeg, {box.width(), box.height()});
    const Bitmap full = Decode(jpeg, {box.width(), box.height()}, false);
    QCOMPARE(QSize(scaled.Width(), scaled.Height()),
             FittedSize(upright.width(), upright.height(), box.width(), box.height()));
    // The scaled decode must keep both the fitted size and nearly the same pixels as decoding at
    // full size and then shrinking.
    QVERIFY2(Difference(scaled, full) < 2.5, qPrintable(QString::number(Difference(scaled, full))));
  }

  void refusesBadInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray good = test::MakeJpeg(test::Blocks(32, 32));
    QTest::newRow("not a JPEG") << QByteArray("GIF89a not at all a JPEG") << JpegError(JERR_NO_SOI);
    QTest::newRow("empty") << QByteArray() << JpegError(JERR_INPUT_EMPTY);
    QTest::newRow("only the start marker") << good.left(2) << JpegError(JERR_NO_IMAGE);
    QByteArray huge = good;
    const qsizetype sof = FrameMarker(huge);
    // 0xfd then 0xe8 is 65000 in big-endian order, written into both the height (+5) and the width
    // (+7).
    huge[sof + 5] = huge[sof + 7] = char(0xfd);
    huge[sof + 6] = huge[sof + 8] = char(0xe8);
    QTest::newRow("claims 65000 x 65000") << huge << QString("Picture is too large (65000 x 65000 pixels)");
    QByteArray zero = good;
    // Zeroing the two bytes at +7 makes the width 0.
    zero[FrameMarker(zero) + 7] = zero[FrameMarker(zero) + 8] = 0;
    QTest::newRow("no width") << zero << JpegError(JERR_EMPTY_IMAGE);
    // A progressive picture keeps every coefficient: four components of 11000 x 11000
    // would need close to a gigabyte before the first pixel comes out.
    test::JpegOptions inks;
    inks.cmyk = true;
    inks.progressive = true;
    QByteArray wide = test::MakeJpeg(test::Blocks(16, 16), inks);
    const qsizetype frame = FrameMarker(wide);
    // 11000 is written high byte first into the height and the width.
    wide[frame + 5] = wide[frame + 7] = char(11000 >> 8);
    wide[frame + 6] = wide[frame + 8] = char(11000 & 0xff);
    QTest::newRow("progressive CMYK, 11000 x 11000") << wide << JpegError(JERR_OUT_OF_MEMORY);
    test::JpegOptions flood;
    flood.grayscale = true;
    flood.scansPerBand = 2;  // 127 scans
    QTest::newRow("scan flood") << test::MakeJpeg(test::Blocks(16, 16), flood)
                                << JpegError(JERR_BAD_PROGRESSION);
  }
  void refusesBadInput() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QCOMPARE(DecodeError(bytes), message);
  }

  // 64 scans must still decode while the 127 scans in refusesBadInput are refused, so the
  // decoder's limit lies between the two.
  void manyScansWithinTheLimitDecode() {
    test::JpegOptions options;
    options.grayscale = true;
    options.scansPerBand = 1;  // 64 scans
    const Bitmap decoded = Decode(test::MakeJpeg(test::Blocks(16, 16), options));
    QCOMPARE(decoded.Width(), 16);
  }

  // libjpeg pads a file cut off in its picture data with an end marker: the rows
  // before the cut are shown, the rest is grey. A cut in the tables is an error.
  void truncatedShowsWhatWasDecoded() {
    const QByteArray jpeg = test::MakeJpeg(test::PhotoLike(128, 128));
    const Bitmap full = Decode(jpeg);
    // The cut falls in the picture data, so the decode still gives a full 128 x 128 bitmap.
    const Bitmap cut = Decode(jpeg.left(jpeg.size() / 2));
    QCOMPARE(cut.Width(), 128);
    QCOMPARE(cut.Height(), 128);
    // The first 16 rows, one band of blocks, must match the complete decode byte for byte, while
    // the last row must differ.
    for (int y = 0; y < 16; ++y) QCOMPARE(std::memcmp(cut.Row(y), full.Row(y), 128 * 3), 0);
    QVERIFY(std::memcmp(cut.Row(127), full.Row(127), 128 * 3) != 0);
    // A cut after 40 bytes falls in the tables, where libjpeg fails instead of padding.
    QVERIFY(DecodeError(jpeg.left(40)).startsWith("JPEG error #"));
  }

  // A failed load must leave the bitmap from the last successful load untouched, and a file that
  // cannot be opened must name its path in the message.
  void fileEntryPointKeepsTargetOnFailure() {
    test::Scratch scratch;
    const std::string path = scratch.Write("photo.jpg", test::MakeJpeg(test::Blocks(40, 30)));
    Bitmap target;
    LoadJpegToBitmap(target, path);
    QCOMPARE(target.Width(), 40);
    const std::string bad = scratch.Write("bad.jpg", "not a jpeg");
    QVERIFY_THROWS_EXCEPTION(PictureError, LoadJpegToBitmap(target, bad));
    QCOMPARE(target.Width(), 40);
    try {
      LoadJpegToBitmap(target, scratch.Path("missing.jpg"));
      QFAIL("no error");
    } catch (const PictureError& e) {
      QVERIFY(QString(e.what()).startsWith("Cannot open file \"" +
                                           QString::fromStdString(scratch.Path("missing.jpg"))));
    }
  }
};

QTEST_GUILESS_MAIN(JpegTest)
#include "JpegTest.moc"
