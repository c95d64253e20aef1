/*
 * Checks the picture loader: the file's extension, in any case, picks the decoder, and each
 * picture kind in MediaKinds comes back at full size or fitted into a box, as its table entry
 * says. Content that does not match its extension fails with that decoder's own message. Pictures
 * are built in memory by the fixture writers and written into one scratch folder. They are then
 * loaded through LoadPictureByExtension into a PictureHolder, or through LoadPictureToBitmap into
 * a QImage, and a failed load must leave either one untouched. Further tests cover flattening
 * icons, metafiles and alpha bitmaps onto a background colour, and how truncated bitmaps and icons
 * are treated.
 */
#include <QPainter>
#include <QtTest>

#include "Fixtures.h"
#include "PhotoFixtures.h"
#include "media/MediaKinds.h"
#include "media/Picture.h"
#include "support/TestSupport.h"

using namespace dorix;

namespace {

// Record types for the test metafiles: a brush is created and selected before the rectangle is
// drawn with it.
constexpr uint16_t kMetaRectangle = 0x041B, kMetaCreateBrush = 0x02FC, kMetaSelectObject = 0x012D;

// A placeable WMF of 96 x 48 pixels with a blue square at its left.
QByteArray BlueSquareWmf() {
  // The square spans 480 units on each axis, a third of the 1440-unit width. So at 96 x 48 pixels,
  // (10,10) falls inside it and (80,40) outside, as flattensOntoTheBackground probes.
  return test::WmfWriter()
      .Add(kMetaCreateBrush, {0, 0x0000, 0x00ff, 0})
      .Add(kMetaSelectObject, {0})
      .Add(kMetaRectangle, {480, 480, 0, 0})
      .Finish(true, 0, 0, 1440, 720, 1440);
}

// Used for the emf row, which expects 100 x 100 pixels and an alpha channel once loaded.
QByteArray RedEmf() {
  return test::EmfWriter()
      .Add(39, {1, 0, 0x0000ff, 0})  // solid red brush in slot 1
      .Add(37, {1})
      .Add(43, {0, 0, 50, 50})
      .Finish(0, 0, 2646, 2646);  // 100 x 100 pixels
}

// Transparent everywhere except an opaque top-left quarter in the given colour. For size 16 the
// colour covers pixels 0 to 7 on both axes, so tests probe (3,3) for the colour and (12,12) for
// transparency.
QImage Icon(int size, QColor color) {
  QImage img(size, size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.fillRect(0, 0, size / 2, size / 2, color);
  return img;
}

// Returns the PictureError text, or "no error" when the load succeeds, so data rows can compare
// messages as plain strings. Exceptions of other types are not caught here.
QString LoadError(const std::string& path) {
  PictureHolder holder;
  try {
    LoadPictureByExtension(holder, path);
  } catch (const PictureError& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

// One scratch folder serves every test method, and names such as m.wmf are written again over
// earlier files.
class PictureTest : public QObject {
  Q_OBJECT

  test::Scratch scratch_;

 private slots:
  // Each row gives a file name, its bytes, the size it must load at and whether the extension
  // calls for flattening. The mixed-case names check that the extension matches regardless of
  // case.
  void extensionChoosesTheDecoder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("flatten");
    const QByteArray jpeg = test::MakeJpeg(test::Blocks(40, 30));
    QImage bmp(20, 10, QImage::Format_RGB32);
    bmp.fill(Qt::yellow);
    QTest::newRow("jpg") << "a.jpg" << jpeg << QSize(40, 30) << false;
    QTest::newRow("JPEG upper-cased") << "photo.JPEG" << jpeg << QSize(40, 30) << false;
    test::GifFrame frame;
    frame.width = 7;
    frame.height = 5;
    // Every pixel takes palette index 1, which is blue in the palette given below.
    frame.pixels.assign(35, 1);
    QTest::newRow("gif") << "b.Gif" << test::MakeGif({7, 5, {Qt::red, Qt::blue}, 0, {frame}}) << QSize(7, 5)
                         << false;
    QTest::newRow("bmp") << "c.bmp" << test::MakeBmp(bmp) << QSize(20, 10) << false;
    // Only icons and metafiles expect flattening, and they are the only rows whose loaded image
    // must keep an alpha channel.
    QTest::newRow("ico") << "d.ICO" << test::MakeIcon({Icon(16, Qt::red)}) << QSize(16, 16) << true;
    QTest::newRow("wmf") << "e.wmf" << BlueSquareWmf() << QSize(96, 48) << true;
    QTest::newRow("emf") << "f.emf" << RedEmf() << QSize(100, 100) << true;
  }
  void extensionChoosesTheDecoder() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(bool, flatten);
    const std::string path = scratch_.Write(name.toStdString(), bytes);
    // NeedsFlatten is judged on the path alone, before any loading. The alpha check below must
    // agree with it, so the other formats must load without alpha.
    QCOMPARE(NeedsFlatten(path), flatten);
    PictureHolder holder;
    LoadPictureByExtension(holder, path);
    QCOMPARE(QSize(holder.Width(), holder.Height()), size);
    QCOMPARE(holder.Image.hasAlphaChannel(), flatten);
  }

  // The table says which kinds come back already fitted when a box is given; every
  // picture row is held to it with a picture of its kind twice the box's size.
  void kindsTableSaysWhichComeBackFitted() {
    // One 200 x 100 source, twice the 50 x 50 box across, so a fitted result is 50 x 25 and an
    // unfitted one keeps its full size.
    QImage big(200, 100, QImage::Format_RGBA8888);
    big.fill(QColor(30, 120, 200));
    const QByteArray wmf = test::WmfWriter()
                               .Add(kMetaCreateBrush, {0, 0x0000, 0x00ff, 0})
                               .Add(kMetaSelectObject, {0})
                               .Add(kMetaRectangle, {480, 480, 0, 0})
                               .Finish(true, 0, 0, 3000, 1500, 1440);  // 200 x 100 pixels
    const QByteArray emf = test::EmfWriter()
                               .Add(39, {1, 0, 0x0000ff, 0})
                               .Add(37, {1})
                               .Add(43, {0, 0, 50, 50})
                               .Finish(0, 0, 5292, 2646);  // 200 x 100 pixels
    test::GifFrame frame;
    frame.width = 200;
    frame.height = 100;
    frame.pixels.assign(200 * 100, 1);
    // Keyed by the extension as MediaKinds spells it, dot included.
    const std::map<std::string, QByteArray> files = {
        {".gif", test::MakeGif({200, 100, {Qt::red, Qt::blue}, 0, {frame}})},
        {".jpg", test::MakeJpeg(ImageToBitmap(big))},
        {".jpeg", test::MakeJpeg(ImageToBitmap(big))},
        {".bmp", test::MakeBmp(big.convertToFormat(QImage::Format_RGB32))},
        {".wmf", wmf},
        {".emf", emf},
        {".ico", test::MakeIcon({big.scaled(128, 64)})},
        {".png", test::MakePng(big)},
        {".webp", test::MakeWebp(big)},
        {".heic", test::MakeHeif(big)},
        {".heif", test::MakeHeif(big)},
        {".avif", test::MakeHeif(big, {.avif = true})},
    };
    for (const MediaKind& kind : MediaKinds()) {
      // Only picture kinds are checked; each is written under its own extension and loaded with a
      // 50 x 50 box.
      if (kind.mediaClass != MediaClass::Picture) continue;
      const auto file = files.find(kind.extension);
      QVERIFY2(file != files.end(), kind.extension);  // a new kind needs its picture here
      PictureHolder holder;
      LoadPictureByExtension(holder, scratch_.Write(std::string("fit") + kind.extension, file->second),
                             {50, 50});
      // The icon is built at 128 x 64, so that is its unfitted size. Fitted, both 128 x 64 and 200
      // x 100 shrink to 50 x 25, since each is twice as wide as tall.
      const QSize full = kind.handler == MediaHandler::Icon ? QSize(128, 64) : QSize(200, 100);
      QCOMPARE(holder.Image.size(), kind.intoBox ? QSize(50, 25) : full);
    }
  }

  // The expected extension keeps its dot and is upper-cased. Only a dot in the last path part
  // counts, so "/x.y/photo" gives an empty result.
  void upperExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    QTest::newRow("plain") << "/x/photo.jpeg"
                           << ".JPEG";
    QTest::newRow("two dots") << "/x/a.b.Gif"
                              << ".GIF";
    QTest::newRow("dot in folder only") << "/x.y/photo"
                                        << "";
    QTest::newRow("no dot") << "photo"
                            << "";
  }
  void upperExtension() {
    QFETCH(QString, name);
    QFETCH(QString, ext);
    QCOMPARE(QString::fromStdString(UpperExtension(name.toStdString())), ext);
  }

  // Each message comes from the decoder the extension selects, whatever the content really is. An
  // unknown extension is named in the message, and a name without one shows "(.)".
  void wrongContentFailsInTheNamedLoader_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray jpeg = test::MakeJpeg(test::Blocks(16, 16));
    QTest::newRow("JPEG named .bmp") << "p.bmp" << jpeg << "Bitmap image is not valid";
    QTest::newRow("JPEG named .ico") << "p.ico" << jpeg << "Icon image is not valid";
    QTest::newRow("JPEG named .wmf") << "p.wmf" << jpeg << "Metafile is not valid";
    QTest::newRow("JPEG named .emf") << "p.emf" << jpeg << "Metafile is not valid";
    QTest::newRow("BMP named .gif") << "p.gif" << test::MakeBmp(Icon(4, Qt::red)) << "Invalid GIF signature";
    QTest::newRow("JPEG named .png") << "p.png" << jpeg << "PNG error: not a PNG file";
    QTest::newRow("JPEG named .webp") << "p.WebP" << jpeg << "WebP error: not a WebP file";
    QTest::newRow("JPEG named .heic") << "p.heic" << jpeg << "HEIF error: not a HEIF file";
    QTest::newRow("JPEG named .avif") << "p.avif" << jpeg << "HEIF error: not a HEIF file";
    QTest::newRow("unknown extension") << "p.tif" << jpeg << "Unknown picture file extension (.tif)";
    QTest::newRow("no extension") << "README" << jpeg << "Unknown picture file extension (.)";
    QByteArray huge = test::MakeBmp(Icon(4, Qt::red));
    // The eight bytes at offset 18 replace the header's width and height with the sizes the row
    // names. The first size is refused with its dimensions in the message; the larger second one
    // is refused as not valid.
    huge.replace(18, 8, QByteArray("\0\x40\0\0\0\x40\0\0", 8));
    QTest::newRow("BMP claims 16384 x 16384")
        << "h.bmp" << huge << "Picture is too large (16384 x 16384 pixels)";
    huge.replace(18, 8, QByteArray("\xa0\x86\x01\0\xa0\x86\x01\0", 8));
    QTest::newRow("BMP claims 100000 x 100000") << "h.bmp" << huge << "Bitmap image is not valid";
    // An empty file fails with the same message as malformed bitmap content.
    QTest::newRow("empty BMP") << "e.bmp" << QByteArray() << "Bitmap image is not valid";
  }
  void wrongContentFailsInTheNamedLoader() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QCOMPARE(LoadError(scratch_.Write(name.toStdString(), bytes)), message);
  }

  void failureKeepsTheHolderAndTarget() {
    PictureHolder holder;
    // The holder first gets a valid 24 x 24 picture, so the width check after the failed load
    // shows the failure left it alone.
    LoadPictureByExtension(holder, scratch_.Write("ok.jpg", test::MakeJpeg(test::Blocks(24, 24))));
    QVERIFY_THROWS_EXCEPTION(PictureError,
                             LoadPictureByExtension(holder, scratch_.Write("bad.bmp", "BM junk")));
    QCOMPARE(holder.Width(), 24);

    QImage target(5, 5, QImage::Format_RGB32);
    target.fill(Qt::cyan);
    QVERIFY_THROWS_EXCEPTION(PictureError,
                             LoadPictureToBitmap(target, scratch_.Path("missing.gif"), 0, 0, 0));
    // An empty path returns without throwing and leaves the target's size and cyan pixels as they
    // were, even with a box given.
    LoadPictureToBitmap(target, "", 100, 100, 0);
    QCOMPARE(target.size(), QSize(5, 5));
    QCOMPARE(target.pixelColor(2, 2), QColor(Qt::cyan));
  }

  // Fitting keeps the aspect ratio and never enlarges. 1000 x 900 into 1000 x 500 is limited by
  // height: 1000 x 500 / 900 is 555.5, kept as 555. 300 x 200 already fits, and a box of zero
  // width means no fitting at all.
  void loadToBitmapFits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("result");
    QTest::newRow("JPEG into the thumbnail")
        << "big.jpg" << QSize(1600, 1200) << QSize(400, 300) << QSize(400, 300);
    QTest::newRow("BMP, height overflows")
        << "tall.bmp" << QSize(1000, 900) << QSize(1000, 500) << QSize(555, 500);
    QTest::newRow("fits, left alone")
        << "small.bmp" << QSize(300, 200) << QSize(1000, 500) << QSize(300, 200);
    QTest::newRow("box without width")
        << "wide.jpg" << QSize(1600, 1200) << QSize(0, 300) << QSize(1600, 1200);
  }
  void loadToBitmapFits() {
    QFETCH(QString, name);
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QSize, result);
    const Bitmap pixels = test::PhotoLike(picture.width(), picture.height());
    // JPEG rows encode the pixels directly, BMP rows go through a QImage first; neither kind is
    // flattened, yet both must come out without alpha.
    const QByteArray bytes =
        name.endsWith(".jpg") ? test::MakeJpeg(pixels) : test::MakeBmp(BitmapToImage(pixels));
    QImage target;
    LoadPictureToBitmap(target, scratch_.Write(name.toStdString(), bytes), box.width(), box.height(), 0);
    QCOMPARE(target.size(), result);
    QVERIFY(!target.hasAlphaChannel());
  }

  // Icons and metafiles come out on the background colour where they are transparent.
  void flattensOntoTheBackground() {
    const uint32_t background = 0x00336699;  // 0x00BBGGRR
    QImage target;
    LoadPictureToBitmap(target, scratch_.Write("i.ico", test::MakeIcon({Icon(32, Qt::red)})), 0, 0,
                        background);
    QCOMPARE(target.size(), QSize(32, 32));
    QCOMPARE(target.pixelColor(3, 3), QColor(Qt::red));
    // (30,30) lies in the transparent part of the 32-pixel icon, so it shows the background colour
    // as ColorFromBGR converts it.
    QCOMPARE(target.pixelColor(30, 30), ColorFromBGR(background));

    LoadPictureToBitmap(target, scratch_.Write("m.wmf", BlueSquareWmf()), 0, 0, background);
    QCOMPARE(target.size(), QSize(96, 48));
    QCOMPARE(target.pixelColor(10, 10), QColor(Qt::blue));
    QCOMPARE(target.pixelColor(80, 40), ColorFromBGR(background));

    // Fitted metafiles are drawn at the fitted size, not shrunk afterwards.
    LoadPictureToBitmap(target, scratch_.Write("m.wmf", BlueSquareWmf()), 48, 48, background);
    // A 48 x 48 box fits 96 x 48 to 48 x 24, and the square shrinks with it: (5,5) stays blue and
    // (40,20) shows the background.
    QCOMPARE(target.size(), QSize(48, 24));
    QCOMPARE(target.pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(target.pixelColor(40, 20), ColorFromBGR(background));
  }

  // Flattening is decided by the kind of file and by the picture's own alpha channel:
  // a bitmap with transparent parts shows the background there too.
  void flattenChecksTheAlphaChannel_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<bool>("flattened");
    QTest::newRow("opaque bmp") << "p.bmp" << false << false;
    QTest::newRow("bmp with alpha") << "p.bmp" << true << true;
    QTest::newRow("gif with alpha") << "p.gif" << true << true;
    QTest::newRow("opaque jpeg") << "p.jpg" << false << false;
    // A metafile is flattened even without alpha, since its extension alone calls for it.
    QTest::newRow("opaque metafile") << "p.wmf" << false << true;
  }
  void flattenChecksTheAlphaChannel() {
    QFETCH(QString, name);
    QFETCH(bool, alpha);
    QFETCH(bool, flattened);
    const uint32_t background = 0x00336699;
    // With alpha the picture is Icon's output; without, it is a 16 x 16 RGB32 image that is
    // compared only as a whole.
    const QImage picture = alpha ? Icon(16, Qt::red) : QImage(16, 16, QImage::Format_RGB32);
    const QImage out = FlattenOntoBackground(picture, name.toStdString(), background);
    QVERIFY(!out.hasAlphaChannel());
    QCOMPARE(out.size(), picture.size());
    // Unflattened output must equal its input. A flattened opaque picture is only held to size and
    // lack of alpha, as nothing in it is transparent.
    if (!flattened) {
      QCOMPARE(out, picture);
    } else if (alpha) {
      QCOMPARE(out.pixelColor(3, 3), QColor(Qt::red));
      QCOMPARE(out.pixelColor(12, 12), ColorFromBGR(background));
    }
  }

  void iconGivesItsLargestImage() {
    PictureHolder holder;
    // The 48-pixel image is neither first nor last among the three, and its green quarter at (2,2)
    // shows which image was kept.
    LoadPictureByExtension(
        holder, scratch_.Write("multi.ico",
                               test::MakeIcon({Icon(16, Qt::red), Icon(48, Qt::green), Icon(32, Qt::blue)})));
    QCOMPARE(holder.Width(), 48);
    QCOMPARE(holder.Image.pixelColor(2, 2), QColor(Qt::green));
  }

  // Qt's bitmap reader keeps the rows it read (a bitmap stores the bottom row first);
  // the rows it never got are black, not whatever memory held (the sanitizer build
  // fills fresh memory with a pattern, so this fails there if they are not cleared).
  void truncatedBitmapShowsWhatWasRead_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("32-bit") << int(QImage::Format_RGB32);
    QTest::newRow("24-bit") << int(QImage::Format_RGB888);
    QTest::newRow("8-bit") << int(QImage::Format_Grayscale8);
  }
  void truncatedBitmapShowsWhatWasRead() {
    QFETCH(int, format);
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The same white 64 x 64 picture is written at 32, 24 and 8 bits per pixel, then cut to half
    // its bytes.
    const QByteArray bytes = test::MakeBmp(img.convertToFormat(QImage::Format(format)));
    PictureHolder holder;
    // Half the bytes cover roughly the bottom half of the rows, so row 60 reads white and row 5,
    // never read, black, while the size stays 64 x 64.
    LoadPictureByExtension(holder, scratch_.Write("cut.bmp", bytes.left(bytes.size() / 2)));
    QCOMPARE(holder.Image.size(), QSize(64, 64));
    QCOMPARE(holder.Image.pixelColor(5, 60), QColor(Qt::white));
    QCOMPARE(holder.Image.pixelColor(5, 5), QColor(Qt::black));
  }

  // Qt's icon reader takes an image whole or not at all.
  void truncatedIconIsRefused() {
    QImage img(64, 64, QImage::Format_ARGB32);
    img.fill(Qt::magenta);
    const QByteArray ico = test::MakeIcon({img});
    // Half an icon fails with the same message as content that is no icon at all.
    QCOMPARE(LoadError(scratch_.Write("cut.ico", ico.left(ico.size() / 2))),
             QString("Icon image is not valid"));
  }
};

QTEST_MAIN(PictureTest)
#include "PictureTest.moc"
