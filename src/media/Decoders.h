#pragma once

// The toolkit-free half of picture loading: JPEG, GIF, PNG, WebP and HEIF/AVIF
// decoding into 24-bit bitmaps, the fitting arithmetic, and the bounds every decoder
// enforces. Every failure throws PictureError with the message the user will see.
//
// The decoders of kinds that may be transparent (PNG, WebP, HEIF) are given the
// background colour and lay each row onto it as it is decoded; those of kinds that may
// carry a colour profile (JPEG, PNG, WebP, HEIF) convert the picture to sRGB once it
// is fitted (media/ColorProfile.h). Each checks that the content is of its own kind.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Bitmap.h"

namespace dorix {

class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A declared picture larger than this is refused before anything is allocated:
// 128 Mi pixels (384 MiB as a 24-bit bitmap) still takes 108-megapixel phone photos.
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 27;
// Files are read whole; no picture within the pixel limit needs more.
inline constexpr int64_t kMaxPictureFileBytes = int64_t{1} << 30;

// Throws "Picture is too large (W x H pixels)" unless 0 < width, height and
// width * height <= kMaxPicturePixels.
void CheckPictureSize(int64_t width, int64_t height);

// Box to fit into, or an empty size for none. A decoder may decode at a reduced
// scale as long as the fitted size comes out as it would from the full picture.
struct FitBox {
  int width = 0;
  int height = 0;
  bool IsSet() const { return width > 0 && height > 0; }
};

struct PixelSize {
  int width = 0;
  int height = 0;
  constexpr bool operator==(const PixelSize&) const = default;
};

// The size a picture of width x height takes in the box: unchanged when no box is
// set or the picture fits; otherwise the dimension that overflows the box more
// (relatively) becomes the box's, and the other is scaled by the same factor,
// truncated toward zero (never below one pixel).
PixelSize FitInBox(int width, int height, FitBox box);

// The whole file, or "Cannot open file "<name>". <reason>".
std::vector<uint8_t> ReadPictureFile(const std::string& fileName);

// JPEG through libjpeg, upright by its EXIF orientation. With a box the result is
// already fitted (FitInBox of the upright full size), decoded at a reduced DCT scale
// when allowed and the picture is large enough. Failures: "JPEG error #N".
Bitmap DecodeJpeg(const uint8_t* data, size_t size, FitBox box = {}, bool allowScaledDecode = true);
void LoadJpegToBitmap(Bitmap& target, const std::string& fileName, FitBox box = {});

// The first image of a GIF on a bitmap of its logical screen size, filled with the
// screen's background colour where the image does not cover it. With a box the
// result is already fitted (FitInBox of the screen size, area-averaged), its rows
// shrunk as they are decoded.
Bitmap DecodeGif(const uint8_t* data, size_t size, FitBox box = {});
void LoadGifToBitmap(Bitmap& target, const std::string& fileName, FitBox box = {});

// PNG through libpng: rows shrunk into the fitted size as they are decoded (of an
// interlaced picture, only the pixels of its first five passes wait, a quarter of the
// picture), upright by the eXIf orientation, 16-bit samples kept until the colour is
// converted. Failures: "PNG error: <reason>".
Bitmap DecodePng(const uint8_t* data, size_t size, FitBox box = {}, uint32_t background = 0);
// The same from the file, read as it is decoded.
void LoadPngToBitmap(Bitmap& target, const std::string& fileName, FitBox box = {}, uint32_t background = 0);

// WebP through libwebp, scaled by libwebp itself into the fitted size, upright by the
// EXIF chunk's orientation; an animation shows its first frame. Failures:
// "WebP error: <reason>".
Bitmap DecodeWebp(const uint8_t* data, size_t size, FitBox box = {}, uint32_t background = 0);

// The primary image of a HEIF file (HEVC, AV1: HEIC and AVIF) through libheif, with its
// rotation, mirror and crop applied; the declared size is checked before anything is
// decoded; more than 8 bits a sample are kept until the colour is converted. Failures:
// "HEIF error: <reason>".
Bitmap DecodeHeif(const uint8_t* data, size_t size, FitBox box = {}, uint32_t background = 0);

// A Windows bitmap of 1, 4, 8, 24 or 32 bits a pixel, plain or run-length compressed,
// larger than the box: decoded straight into the fitted size (area-averaged, as
// ShrinkBitmap of the whole picture), so that a small file declaring a huge picture,
// or a large one, never costs a full-size bitmap. An empty bitmap for every other kind
// (bit fields, headers of OS/2) and for a picture that fits: those go to the general
// reader.
Bitmap DecodeBmpIntoBox(const uint8_t* data, size_t size, FitBox box);

}  // namespace dorix
