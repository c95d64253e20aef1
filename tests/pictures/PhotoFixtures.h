#pragma once

// Pictures of today's kinds made on the spot: PNG through libpng, WebP through libwebp
// and its muxer, HEIC and AVIF through libheif's encoders, and ICC profiles through
// Little CMS, so that each test shows what its file holds.

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <vector>

namespace dorix::test {

// ICC profiles Little CMS writes: matrix-and-curve RGB profiles of wide-gamut spaces,
// and a grey one.
enum class TestProfile { AdobeRgb, DisplayP3, Grey18 };
QByteArray MakeProfile(TestProfile profile);

// The sRGB values Little CMS itself gives the colour (r, g, b) of a picture tagged with
// the profile; perceptual intent, as photo viewers use.
QRgb LittleCmsToSrgb(const QByteArray& profile, QRgb color);
// The same for pixels in a space of these primaries (CIE xy of red, green, blue, white)
// and the sRGB tone curve, or a pure power curve of the given gamma (1 for linear).
QRgb LittleCmsToSrgb(const double primaries[8], QRgb color, double gamma = 0);

// Pictures are given as Format_RGBA8888 (straight alpha); the encoders take what they
// can hold of them.

struct PngOptions {
  bool sixteenBit = false;  // every sample v written as v * 257
  bool interlaced = false;
  bool palette = false;  // colour type 3, alpha through tRNS
  bool grey = false;     // the red channel as grey
  bool alpha = false;    // write the alpha channel (colour types 4 and 6)
  int orientation = 0;   // eXIf block with this orientation; 0 for none
  QByteArray icc;        // iCCP
};
QByteArray MakePng(const QImage& picture, const PngOptions& options = {});
// A large picture of one colour, 16-bit RGBA and interlaced, written row by row without
// ever holding it: a small file that takes the decoder seconds.
QByteArray MakeLargeFlatPng(int width, int height, QRgb color);

struct WebpOptions {
  bool lossless = true;
  int quality = 95;
  int orientation = 0;      // EXIF chunk with this orientation; 0 for none
  bool exifHeader = false;  // the chunk begins with "Exif\0\0", as some writers have it
  QByteArray icc;           // ICCP chunk
};
QByteArray MakeWebp(const QImage& picture, const WebpOptions& options = {});

// An animation on a canvas, every frame lossless at its offset (even numbers).
struct WebpFrame {
  QImage picture;
  int x = 0, y = 0;
};
QByteArray MakeAnimatedWebp(int canvasWidth, int canvasHeight, const std::vector<WebpFrame>& frames);

struct HeifOptions {
  bool avif = false;  // AV1 (AVIF) instead of HEVC (HEIC)
  int quality = 90;
  int bitDepth = 8;  // 10 for a deep picture
  bool alpha = false;
  int orientation = 1;    // written as rotation and mirror boxes
  QByteArray icc;         // colr as an ICC profile
  int nclxPrimaries = 0;  // colr as nclx with these primaries and the sRGB transfer; 0 for none
  int nclxTransfer = 0;   // with nclxPrimaries, this transfer (H.273's code) instead of sRGB's
};
QByteArray MakeHeif(const QImage& picture, const HeifOptions& options = {});

// A HEIC of one picture (MakeHeif's coded data and properties; at least 64 pixels wide
// and high, which libheif writes as one coded item) whose boxes are written here, item
// by item, so that a test can say what the items claim of the file: more extents for
// the picture, metadata items, a second picture never shown.
struct HeifItemsOptions {
  int pictureExtents = 1;     // past the first (its data), each one the whole file (length 0)
  int metadataItems = 0;      // Exif items describing the picture...
  int metadataExtents = 1;    // ...each of this many extents, each the whole file
  int hiddenPictureSide = 0;  // a second coded item, not the primary, whose ispe claims this square
  int padding = 0;            // bytes of nothing after the data
};
QByteArray MakeHeifItems(const QImage& picture, const HeifItemsOptions& options = {});

}  // namespace dorix::test
