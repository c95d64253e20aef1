// PNG, WebP, HEIC and AVIF through the holder, as the show and the builder load them:
// one table of small pictures made here with the encoders on the machine, for each
// kind's colours, orientation, transparency and fitting; one table of colour profiles
// held against Little CMS's own conversion; one table of files that must be refused.
#include <QtTest>
#include <cstdlib>

#include "Fixtures.h"
#include "PhotoFixtures.h"
#include "media/Picture.h"
#include "support/TestSupport.h"

using namespace dorix;
using namespace dorix::test;

namespace {

// Four flat quadrants, so that a turned or mirrored picture shows.
const QRgb kTopLeft = qRgb(220, 40, 40), kTopRight = qRgb(40, 200, 60), kBottomLeft = qRgb(30, 60, 210),
           kBottomRight = qRgb(240, 230, 60);
constexpr int kWidth = 64, kHeight = 32;

// Alphas of the quadrants in the transparent variant: clear, opaque, half, opaque.
const int kAlpha[4] = {0, 255, 128, 255};

QImage Quadrants(bool transparent = false, int width = kWidth, int height = kHeight) {
  QImage image(width, height, QImage::Format_RGBA8888);
  const QRgb colors[4] = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int q = (y >= height / 2) * 2 + (x >= width / 2);
      const QRgb c = colors[q];
      image.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), transparent ? kAlpha[q] : 255));
    }
  return image;
}

QRgb Blend(QRgb c, QRgb under, int alpha) {
  const auto mix = [&](int a, int b) { return (a * alpha + b * (255 - alpha) + 127) / 255; };
  return qRgb(mix(qRed(c), qRed(under)), mix(qGreen(c), qGreen(under)), mix(qBlue(c), qBlue(under)));
}

// The quadrants' colours as they must show, top left first, on the background.
QList<QRgb> Shown(bool transparent, QRgb background) {
  const QRgb colors[4] = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};
  QList<QRgb> shown;
  for (int q = 0; q < 4; ++q) shown << (transparent ? Blend(colors[q], background, kAlpha[q]) : colors[q]);
  return shown;
}

// The middle of each quadrant of a picture of that size.
QList<QPoint> Middles(QSize size) {
  const int w = size.width(), h = size.height();
  return {{w / 4, h / 4}, {w * 3 / 4, h / 4}, {w / 4, h * 3 / 4}, {w * 3 / 4, h * 3 / 4}};
}

uint32_t ToBgr(QRgb c) {
  return uint32_t(qBlue(c)) << 16 | uint32_t(qGreen(c)) << 8 | uint32_t(qRed(c));
}

int Distance(QRgb a, QRgb b) {
  return std::max(
      {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// A picture kept as a file (tests/pictures/data), for what the encoders here cannot make.
QByteArray KeptFile(const char* name) {
  QFile file(QStringLiteral(PICTURE_DATA "/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Name(QRgb c) {
  return QString("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Byte offset of a four-letter box or chunk type, or -1.
qsizetype Find(const QByteArray& bytes, const char* type) {
  return bytes.indexOf(QByteArray(type, 4));
}

void PutBig32(QByteArray& bytes, qsizetype at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char(v >> (24 - 8 * i));
}

// A PNG whose header declares another size, its checksum made right again, so that
// only the size lies.
QByteArray PngClaiming(QByteArray png, uint32_t width, uint32_t height) {
  const qsizetype ihdr = Find(png, "IHDR");
  PutBig32(png, ihdr + 4, width);
  PutBig32(png, ihdr + 8, height);
  // PNG's checksum is zlib's CRC-32 of the type and the data.
  const QByteArray chunk = png.mid(ihdr, 4 + 13);
  uint32_t crc = 0xffffffffu;
  for (char ch : chunk) {
    crc ^= uint8_t(ch);
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
  }
  PutBig32(png, ihdr + 17, crc ^ 0xffffffffu);
  return png;
}

}  // namespace

class PictureKindsTest : public QObject {
  Q_OBJECT

  Scratch scratch_;

  PictureHolder Load(const QString& name, const QByteArray& bytes, QSize box = {},
                     QRgb background = qRgb(0, 0, 0)) {
    PictureHolder holder;
    LoadPictureByExtension(holder, scratch_.Write(name.toStdString(), bytes),
                           FitBox{box.width(), box.height()}, ToBgr(background));
    return holder;
  }

  QString LoadError(const QString& name, const QByteArray& bytes) {
    try {
      Load(name, bytes);
    } catch (const PictureError& e) {
      return e.what();
    }
    return "no error";
  }

 private slots:
  void decodes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QRgb>("background");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<int>("tolerance");  // lossless codecs give the colours back exactly

    const QImage opaque = Quadrants(), clear = Quadrants(true);
    const QSize full(kWidth, kHeight), none;
    const QRgb black = qRgb(0, 0, 0), pink = qRgb(250, 120, 180);
    const auto stored = [&](int orientation) { return StoredFor(opaque, orientation); };
    const int lossy = 14;

    QTest::newRow("png") << "a.png" << MakePng(opaque) << none << black << full << false << 0;
    QTest::newRow("png 16-bit") << "a.PNG" << MakePng(opaque, {.sixteenBit = true}) << none << black << full
                                << false << 0;
    QTest::newRow("png interlaced") << "a.png" << MakePng(opaque, {.interlaced = true}) << none << black
                                    << full << false << 0;
    QTest::newRow("png interlaced, fitted") << "a.png" << MakePng(opaque, {.interlaced = true})
                                            << QSize(32, 32) << black << QSize(32, 16) << false << 0;
    QTest::newRow("png fitted") << "a.png" << MakePng(opaque) << QSize(16, 100) << black << QSize(16, 8)
                                << false << 0;
    QTest::newRow("png alpha") << "a.png" << MakePng(clear, {.alpha = true}) << none << pink << full << true
                               << 0;
    QTest::newRow("png 16-bit alpha, fitted")
        << "a.png" << MakePng(clear, {.sixteenBit = true, .alpha = true}) << QSize(32, 32) << pink
        << QSize(32, 16) << true << 0;
    QTest::newRow("png palette, tRNS")
        << "a.png" << MakePng(clear, {.palette = true}) << none << pink << full << true << 0;
    QTest::newRow("png interlaced alpha") << "a.png" << MakePng(clear, {.interlaced = true, .alpha = true})
                                          << none << pink << full << true << 0;
    // Large enough that only a quarter of it may wait for the passes that complete it.
    QTest::newRow("png interlaced, large, fitted to the screen")
        << "a.png" << MakePng(Quadrants(false, 2400, 1200), {.interlaced = true}) << QSize(1920, 1080)
        << black << QSize(1920, 960) << false << 0;
    QTest::newRow("png interlaced 16-bit alpha, large, fitted")
        << "a.png"
        << MakePng(Quadrants(true, 2400, 1200), {.sixteenBit = true, .interlaced = true, .alpha = true})
        << QSize(640, 480) << pink << QSize(640, 320) << true << 0;
    for (int o : {3, 5, 6, 8})
      QTest::addRow("png eXIf orientation %d", o)
          << "a.png" << MakePng(stored(o), {.orientation = o}) << none << black << full << false << 0;
    QTest::newRow("png eXIf orientation 6, fitted") << "a.png" << MakePng(stored(6), {.orientation = 6})
                                                    << QSize(32, 32) << black << QSize(32, 16) << false << 0;

    QTest::newRow("webp lossless") << "a.webp" << MakeWebp(opaque) << none << black << full << false << 0;
    QTest::newRow("webp lossy") << "a.WEBP" << MakeWebp(opaque, {.lossless = false}) << none << black << full
                                << false << lossy;
    QTest::newRow("webp scaled by libwebp")
        << "a.webp" << MakeWebp(opaque) << QSize(32, 32) << black << QSize(32, 16) << false << 2;
    QTest::newRow("webp alpha") << "a.webp" << MakeWebp(clear) << none << pink << full << true << 1;
    QTest::newRow("webp alpha, scaled")
        << "a.webp" << MakeWebp(clear) << QSize(32, 32) << pink << QSize(32, 16) << true << 2;
    QTest::newRow("webp lossy alpha")
        << "a.webp" << MakeWebp(clear, {.lossless = false}) << none << pink << full << true << lossy;
    for (int o : {2, 6, 7})
      QTest::addRow("webp EXIF orientation %d", o)
          << "a.webp" << MakeWebp(stored(o), {.orientation = o}) << none << black << full << false << 0;
    QTest::newRow("webp EXIF behind its JPEG header")
        << "a.webp" << MakeWebp(stored(8), {.orientation = 8, .exifHeader = true}) << none << black << full
        << false << 0;
    QImage blue(kWidth, kHeight, QImage::Format_RGBA8888);
    blue.fill(QColor(0, 0, 255));
    QTest::newRow("webp animation, first frame")
        << "a.webp" << MakeAnimatedWebp(kWidth, kHeight, {{opaque, 0, 0}, {blue, 0, 0}}) << none << black
        << full << false << 0;

    QTest::newRow("heic") << "a.heic" << MakeHeif(opaque) << none << black << full << false << lossy;
    QTest::newRow("heif spelling") << "a.HEIF" << MakeHeif(opaque) << none << black << full << false << lossy;
    QTest::newRow("heic fitted") << "a.heic" << MakeHeif(opaque) << QSize(32, 32) << black << QSize(32, 16)
                                 << false << lossy;
    QTest::newRow("heic 10-bit") << "a.heic" << MakeHeif(opaque, {.bitDepth = 10}) << none << black << full
                                 << false << lossy;
    QTest::newRow("heic alpha") << "a.heic" << MakeHeif(clear, {.alpha = true}) << none << pink << full
                                << true << lossy;
    for (int o : {3, 6, 7})
      QTest::addRow("heic rotation and mirror %d", o)
          << "a.heic" << MakeHeif(stored(o), {.orientation = o}) << none << black << full << false << lossy;
    QTest::newRow("avif") << "a.avif" << MakeHeif(opaque, {.avif = true}) << none << black << full << false
                          << lossy;
    QTest::newRow("avif 10-bit, fitted") << "a.avif" << MakeHeif(opaque, {.avif = true, .bitDepth = 10})
                                         << QSize(32, 100) << black << QSize(32, 16) << false << lossy;
    QTest::newRow("avif alpha, lossless")
        << "a.avif" << KeptFile("quadrants-alpha.avif") << none << pink << full << true << 0;
    QTest::newRow("avif rotation 8") << "a.avif" << MakeHeif(stored(8), {.avif = true, .orientation = 8})
                                     << none << black << full << false << lossy;
    const QImage large = Quadrants(false, 128, 64);  // libheif writes it as one coded item
    QTest::newRow("heic laid out item by item")
        << "a.heic" << MakeHeifItems(large) << none << black << large.size() << false << lossy;
    // Only what shows the primary picture is looked into: a second picture, never
    // decoded, may claim what it likes.
    QTest::newRow("heic with a vast picture it never shows")
        << "a.heic" << MakeHeifItems(large, {.hiddenPictureSide = 20000}) << none << black << large.size()
        << false << lossy;
  }
  void decodes() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, box);
    QFETCH(QRgb, background);
    QFETCH(QSize, size);
    QFETCH(bool, transparent);
    QFETCH(int, tolerance);
    const PictureHolder picture = Load(name, bytes, box, background);
    QCOMPARE(picture.Image.size(), size);
    QVERIFY(!picture.Image.hasAlphaChannel());
    const QList<QRgb> shown = Shown(transparent, background);
    const QList<QPoint> middles = Middles(size);
    for (int q = 0; q < 4; ++q) {
      const QRgb got = picture.Image.pixel(middles[q]);
      QVERIFY2(Distance(got, shown[q]) <= tolerance,
               qPrintable(QString("quadrant %1: %2, not %3").arg(q).arg(Name(got), Name(shown[q]))));
    }
  }

  // Adam7 sends pixels pass by pass, and the decoder puts them together from what the
  // passes hold: of any shape (one pixel wide or high, odd sizes, passes left empty),
  // depth and transparency, an interlaced picture must come out as its plain twin does,
  // pixel for pixel, whole and fitted.
  void interlacedPngDecodesAsItsPlainTwin_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<bool>("deep");
    QTest::addColumn<bool>("alpha");
    for (const QSize size : {QSize(1, 1), QSize(1, 9), QSize(9, 1), QSize(2, 2), QSize(5, 3), QSize(13, 17)})
      QTest::addRow("%dx%d", size.width(), size.height()) << size << QSize() << false << false;
    QTest::newRow("13x17, 16-bit alpha") << QSize(13, 17) << QSize() << true << true;
    QTest::newRow("701x499 fitted") << QSize(701, 499) << QSize(320, 240) << false << false;
    QTest::newRow("701x499 alpha, fitted") << QSize(701, 499) << QSize(320, 240) << false << true;
    QTest::newRow("701x499 16-bit, fitted") << QSize(701, 499) << QSize(320, 240) << true << false;
  }
  void interlacedPngDecodesAsItsPlainTwin() {
    QFETCH(QSize, size);
    QFETCH(QSize, box);
    QFETCH(bool, deep);
    QFETCH(bool, alpha);
    QImage picture(size, QImage::Format_RGBA8888);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        picture.setPixel(x, y,
                         qRgba((x * 37 + y * 11) & 255, (x * 5 + y * 53) & 255, (x * y * 7) & 255,
                               alpha ? (x * 29 + y * 3) & 255 : 255));
    const QRgb pink = qRgb(250, 120, 180);
    const PictureHolder plain =
        Load("plain.png", MakePng(picture, {.sixteenBit = deep, .alpha = alpha}), box, pink);
    const PictureHolder interlaced =
        Load("interlaced.png", MakePng(picture, {.sixteenBit = deep, .interlaced = true, .alpha = alpha}),
             box, pink);
    QCOMPARE(interlaced.Image.size(), plain.Image.size());
    QVERIFY(interlaced.Image == plain.Image);
  }

  // An animation whose first frame covers part of the canvas shows that part on the
  // background, not the frames after it.
  void webpAnimationStartsSmall() {
    QImage red(16, 8, QImage::Format_RGBA8888), blue(kWidth, kHeight, QImage::Format_RGBA8888);
    red.fill(QColor(255, 0, 0));
    blue.fill(QColor(0, 0, 255));
    const QRgb pink = qRgb(250, 120, 180);
    const PictureHolder picture =
        Load("anim.webp", MakeAnimatedWebp(kWidth, kHeight, {{red, 8, 4}, {blue, 0, 0}}), {}, pink);
    QCOMPARE(picture.Image.size(), QSize(kWidth, kHeight));
    QCOMPARE(picture.Image.pixel(12, 8), qRgb(255, 0, 0));
    QCOMPARE(picture.Image.pixel(40, 20), pink);
    QCOMPARE(picture.Image.pixel(2, 2), pink);
    // Fitted, the frame still lands where it belongs.
    const PictureHolder fitted = Load(
        "anim.webp", MakeAnimatedWebp(kWidth, kHeight, {{red, 8, 4}, {blue, 0, 0}}), QSize(32, 32), pink);
    QCOMPARE(fitted.Image.size(), QSize(32, 16));
    QCOMPARE(fitted.Image.pixel(6, 4), qRgb(255, 0, 0));
    QCOMPARE(fitted.Image.pixel(20, 12), pink);
    // A first frame as wide as the canvas but not as high is not stretched over it.
    QImage band(kWidth, 8, QImage::Format_RGBA8888);
    band.fill(QColor(255, 0, 0));
    for (const QSize box : {QSize(), QSize(32, 32)}) {
      const PictureHolder wide =
          Load("band.webp", MakeAnimatedWebp(kWidth, kHeight, {{band, 0, 0}, {blue, 0, 0}}), box, pink);
      const int h = wide.Image.height();
      QCOMPARE(wide.Image.size(), box.isValid() ? QSize(32, 16) : QSize(kWidth, kHeight));
      QCOMPARE(wide.Image.pixel(wide.Image.width() / 2, h / 8), qRgb(255, 0, 0));
      QCOMPARE(wide.Image.pixel(wide.Image.width() / 2, h / 2), pink);
      QCOMPARE(wide.Image.pixel(0, h - 1), pink);
    }
  }

  // A picture tagged with a profile shows as Little CMS converts it to sRGB: the same
  // picture untagged gives what the codec decodes, and the tagged one must be that
  // converted. Without a usable profile a picture is taken as sRGB.
  void colourProfiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("untagged");
    QTest::addColumn<QByteArray>("tagged");
    QTest::addColumn<QByteArray>("profile");  // empty: the picture must show as untagged
    QTest::addColumn<int>("primaries");       // nclx primaries instead of a profile; 0 for none
    QTest::addColumn<double>("gamma");        // the nclx transfer as a power; 0 for sRGB's curve

    const QImage opaque = Quadrants();
    const QByteArray adobe = MakeProfile(TestProfile::AdobeRgb), p3 = MakeProfile(TestProfile::DisplayP3),
                     grey = MakeProfile(TestProfile::Grey18);
    QImage greys(kWidth, kHeight, QImage::Format_RGBA8888);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int v = 40 + 50 * ((y >= kHeight / 2) * 2 + (x >= kWidth / 2));
        greys.setPixel(x, y, qRgb(v, v, v));
      }

    QTest::newRow("jpeg APP2") << "a.jpg" << MakeJpeg(ImageToBitmap(opaque))
                               << MakeJpeg(ImageToBitmap(opaque), {.icc = adobe}) << adobe << 0 << 0.0;
    QTest::newRow("jpeg APP2, grey") << "a.jpg" << MakeJpeg(ImageToBitmap(greys), {.grayscale = true})
                                     << MakeJpeg(ImageToBitmap(greys), {.grayscale = true, .icc = grey})
                                     << grey << 0 << 0.0;
    QTest::newRow("png iCCP") << "a.png" << MakePng(opaque) << MakePng(opaque, {.icc = p3}) << p3 << 0 << 0.0;
    QTest::newRow("png 16-bit iCCP") << "a.png" << MakePng(opaque, {.sixteenBit = true})
                                     << MakePng(opaque, {.sixteenBit = true, .icc = adobe}) << adobe << 0
                                     << 0.0;
    QTest::newRow("png grey iCCP") << "a.png" << MakePng(greys, {.grey = true})
                                   << MakePng(greys, {.grey = true, .icc = grey}) << grey << 0 << 0.0;
    QTest::newRow("jpeg damaged APP2")
        << "a.jpg" << MakeJpeg(ImageToBitmap(opaque))
        << MakeJpeg(ImageToBitmap(opaque), {.icc = QByteArray(300, 'x')}) << QByteArray() << 0 << 0.0;
    // A profile of sound form whose tags are all of unknown kinds: no conversion can
    // be made of it.
    QByteArray unknownTags = adobe;
    const int tags = (uint8_t(unknownTags[128]) << 24) | (uint8_t(unknownTags[129]) << 16) |
                     (uint8_t(unknownTags[130]) << 8) | uint8_t(unknownTags[131]);
    for (int t = 0; t < tags; ++t) unknownTags.replace(132 + 12 * t, 4, "zzzz");
    QTest::newRow("png profile of unknown tags")
        << "a.png" << MakePng(opaque) << MakePng(opaque, {.icc = unknownTags}) << QByteArray() << 0 << 0.0;
    QTest::newRow("webp ICCP") << "a.webp" << MakeWebp(opaque) << MakeWebp(opaque, {.icc = adobe}) << adobe
                               << 0 << 0.0;
    QTest::newRow("heic colr profile")
        << "a.heic" << MakeHeif(opaque) << MakeHeif(opaque, {.icc = p3}) << p3 << 0 << 0.0;
    QTest::newRow("avif colr profile") << "a.avif" << MakeHeif(opaque, {.avif = true})
                                       << MakeHeif(opaque, {.avif = true, .icc = adobe}) << adobe << 0 << 0.0;
    QTest::newRow("heic colr nclx, P3")
        << "a.heic" << MakeHeif(opaque) << MakeHeif(opaque, {.nclxPrimaries = 12}) << QByteArray() << 12
        << 0.0;
    QTest::newRow("avif colr nclx, BT.2020")
        << "a.avif" << MakeHeif(opaque, {.avif = true})
        << MakeHeif(opaque, {.avif = true, .nclxPrimaries = 9}) << QByteArray() << 9 << 0.0;
    // sRGB's own primaries with another tone curve than sRGB's: converted all the same.
    QTest::newRow("heic colr nclx, sRGB primaries, linear")
        << "a.heic" << MakeHeif(opaque) << MakeHeif(opaque, {.nclxPrimaries = 1, .nclxTransfer = 8})
        << QByteArray() << 1 << 1.0;
    QTest::newRow("heic colr nclx, sRGB primaries, gamma 2.2")
        << "a.heic" << MakeHeif(opaque) << MakeHeif(opaque, {.nclxPrimaries = 1, .nclxTransfer = 4})
        << QByteArray() << 1 << 2.2;
    QTest::newRow("avif colr nclx, sRGB primaries, gamma 2.8")
        << "a.avif" << MakeHeif(opaque, {.avif = true})
        << MakeHeif(opaque, {.avif = true, .nclxPrimaries = 1, .nclxTransfer = 5}) << QByteArray() << 1
        << 2.8;
  }
  void colourProfiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, untagged);
    QFETCH(QByteArray, tagged);
    QFETCH(QByteArray, profile);
    QFETCH(int, primaries);
    QFETCH(double, gamma);
    static const double kP3[8] = {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290};
    static const double kBt2020[8] = {0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290};
    static const double kSrgb[8] = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};
    const double* coded = primaries == 12 ? kP3 : primaries == 9 ? kBt2020 : kSrgb;
    const PictureHolder plain = Load(name, untagged), converted = Load(name, tagged);
    QCOMPARE(converted.Image.size(), plain.Image.size());
    for (const QPoint& at : Middles(plain.Image.size())) {
      const QRgb decoded = plain.Image.pixel(at);
      const QRgb expected = primaries           ? LittleCmsToSrgb(coded, decoded, gamma)
                            : profile.isEmpty() ? decoded
                                                : LittleCmsToSrgb(profile, decoded);
      const QRgb got = converted.Image.pixel(at);
      QVERIFY2(
          Distance(got, expected) <= 3,
          qPrintable(
              QString("%1 from %2: %3, not %4").arg(at.x()).arg(Name(decoded), Name(got), Name(expected))));
    }
    // The profiles here move these colours away from sRGB's, beyond the tolerance
    // above, so that a conversion left out shows (gamma 2.2 the least: 6 levels in the
    // darkest quadrant).
    if (!profile.isEmpty() || primaries) {
      int moved = 0;
      for (const QPoint& at : Middles(plain.Image.size()))
        moved = std::max(moved, Distance(plain.Image.pixel(at), converted.Image.pixel(at)));
      QVERIFY2(moved > 5, qPrintable(QString::number(moved)));
    }
  }

  // Transparent parts meet the show's colour as it is in sRGB, whatever space the
  // picture's own colours are in.
  void transparencyOfATaggedPicture() {
    const QRgb pink = qRgb(250, 120, 180);
    const PictureHolder picture =
        Load("a.png", MakePng(Quadrants(true), {.alpha = true, .icc = MakeProfile(TestProfile::AdobeRgb)}),
             {}, pink);
    QVERIFY(Distance(picture.Image.pixel(Middles(picture.Image.size())[0]), pink) <= 2);
  }

  void refusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");  // the start of the error

    const QImage opaque = Quadrants();
    const QByteArray png = MakePng(opaque), webp = MakeWebp(opaque), heic = MakeHeif(opaque),
                     avif = MakeHeif(opaque, {.avif = true});
    QTest::newRow("png cut short") << "a.png" << png.left(png.size() / 2) << "PNG error: ";
    QTest::newRow("png header only") << "a.png" << png.left(40) << "PNG error: ";
    const QByteArray big = MakePng(Quadrants(false, 2048, 1024));
    QTest::newRow("png of 2 megapixels cut short")
        << "a.png" << big.left(big.size() * 2 / 3) << "PNG error: ";
    QByteArray damaged = MakePng(Quadrants(), {.interlaced = true});
    damaged[Find(damaged, "IDAT") + 20] = char(damaged[Find(damaged, "IDAT") + 20] ^ 0x55);
    QTest::newRow("png damaged data") << "a.png" << damaged << "PNG error: ";
    QTest::newRow("png claims 100000 x 100000")
        << "a.png" << PngClaiming(png, 100000, 100000) << "Picture is too large (100000 x 100000 pixels)";
    QTest::newRow("png claims more than its data")
        << "a.png" << PngClaiming(png, 10000, 10000) << "PNG error: ";
    QTest::newRow("png interlaced claims more than its data")
        << "a.png" << PngClaiming(MakePng(opaque, {.interlaced = true}), 8000, 8000) << "PNG error: ";
    QTest::newRow("png data named .webp") << "a.webp" << png << "WebP error: not a WebP file";

    QTest::newRow("webp cut short") << "a.webp" << webp.left(webp.size() / 2) << "WebP error: ";
    QByteArray wide = MakeWebp(opaque, {.orientation = 1});  // has a VP8X header with the canvas size
    const qsizetype vp8x = Find(wide, "VP8X");
    wide[vp8x + 12] = char(0xff), wide[vp8x + 13] = char(0x3f);  // canvas width 16384
    QTest::newRow("webp canvas larger than its picture") << "a.webp" << wide << "WebP error: ";
    QTest::newRow("webp data named .heic") << "a.heic" << webp << "HEIF error: not a HEIF file";

    QTest::newRow("heic cut short") << "a.heic" << heic.left(heic.size() / 2) << "HEIF error: ";
    QTest::newRow("avif cut short") << "a.avif" << avif.left(avif.size() * 3 / 4) << "HEIF error: ";
    // Every image's spatial extent: the picture is a grid of coded tiles.
    QByteArray huge = heic;
    for (qsizetype ispe = Find(huge, "ispe"); ispe >= 0; ispe = huge.indexOf("ispe", ispe + 4)) {
      PutBig32(huge, ispe + 8, 60000);
      PutBig32(huge, ispe + 12, 60000);
    }
    QTest::newRow("heic claims 60000 x 60000") << "a.heic" << huge << "Picture is too large";
    QTest::newRow("heic whose coded stream claims more than its image")
        << "a.heic" << KeptFile("coded-larger-than-image.heic")
        << "HEIF error: a picture in the file declares";
    QTest::newRow("heic whose grid lies past its data")
        << "a.heic" << KeptFile("grid-data-outside-idat.heic") << "HEIF error: a picture's data lies outside";
    QTest::newRow("heic data named .png") << "a.png" << heic << "PNG error: not a PNG file";
    // Extents of length 0 reach to the end of the file, and an item may have many:
    // put together, a small file would make gigabytes of item data, for us and for
    // libheif, which reads every metadata item as it opens the file.
    QTest::newRow("heic whose picture's extents each take the whole file")
        << "a.heic" << MakeHeifItems(Quadrants(false, 128, 64), {.pictureExtents = 32, .padding = 4096})
        << "HEIF error: the items declare more data than the file holds";
    QTest::newRow("heic of many metadata items, each the whole file many times")
        << "a.heic" << MakeHeifItems(Quadrants(false, 128, 64), {.metadataItems = 200, .metadataExtents = 32})
        << "HEIF error: the items declare more data than the file holds";
  }
  void refusals() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString error = LoadError(name, bytes);
    QVERIFY2(error.startsWith(message), qPrintable(error));
  }
};

QTEST_GUILESS_MAIN(PictureKindsTest)
#include "PictureKindsTest.moc"
