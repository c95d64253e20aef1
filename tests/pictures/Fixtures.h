#pragma once

// Picture files made on the spot: JPEGs through libjpeg, GIFs through giflib, and
// metafiles record by record, so that each test shows the bytes it depends on.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Bitmap.h"

namespace dorix::test {

// A bitmap whose pixels all differ from their neighbours in a way JPEG keeps: large
// flat blocks of distinct colours.
Bitmap Blocks(int width, int height, int block = 16);
// Smooth gradients with a little noise, like a photo; fixed seed.
Bitmap PhotoLike(int width, int height, uint32_t seed = 1);

struct JpegOptions {
  int quality = 95;
  bool progressive = false;
  bool grayscale = false;
  bool cmyk = false;    // stored inverted with an Adobe marker, as Adobe writes it
  int orientation = 0;  // EXIF orientation to record; 0 writes no EXIF
  bool bigEndianExif = false;
  // >0 (grayscale): DC in one scan, then every AC coefficient in a band of its own,
  // scanned this many times (a first pass and its refinements): 1 + 63 * n scans.
  int scansPerBand = 0;
  QByteArray icc;  // an ICC profile to carry in APP2 markers
};
QByteArray MakeJpeg(const Bitmap& picture, const JpegOptions& options = {});

// How a picture must be stored so that showing it by the EXIF orientation (1..8) gives
// upright.
QImage StoredFor(const QImage& upright, int orientation);

// An EXIF block recording only an orientation: the TIFF structure, behind JPEG's
// "Exif\0\0" when jpegHeader.
QByteArray MakeExif(int orientation, bool bigEndian = false, bool jpegHeader = true);

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlace = false;
  std::vector<QColor> palette;  // local colour table; empty for none
  int transparent = -1;
  std::vector<uint8_t> pixels;  // width * height indices, top row first
};
struct GifRecipe {
  int width = 0, height = 0;
  std::vector<QColor> palette;  // global colour table (a power of two, 2..256 entries)
  int background = 0;
  std::vector<GifFrame> frames;
};
QByteArray MakeGif(const GifRecipe& recipe);

// A BMP file of the image, written by Qt.
QByteArray MakeBmp(const QImage& image);
// An icon file holding the images in this order.
QByteArray MakeIcon(const std::vector<QImage>& images);

// 16-bit metafile records; Add takes the parameters in the order the file stores them.
class WmfWriter {
 public:
  WmfWriter& Add(uint16_t function, const std::vector<int>& words);
  WmfWriter& AddBytes(uint16_t function, const QByteArray& params);
  // With bbox and inch a placeable header comes first.
  QByteArray Finish(bool placeable = true, int left = 0, int top = 0, int right = 0, int bottom = 0,
                    int inch = 1440);

 private:
  QByteArray records_;
};

// 32-bit metafile records after a header with the frame in hundredths of a millimetre
// and a 96-dpi reference device.
class EmfWriter {
 public:
  EmfWriter& Add(uint32_t type, const std::vector<int32_t>& fields);
  EmfWriter& AddBytes(uint32_t type, const QByteArray& fields);
  QByteArray Finish(int frameLeft, int frameTop, int frameRight, int frameBottom);

 private:
  QByteArray records_;
  int count_ = 0;
};

// Little-endian helpers for hand-built bytes.
void Put16(QByteArray& b, int v);
void Put32(QByteArray& b, int64_t v);
// A packed bottom-up 24-bit DIB of the image (header and pixels).
QByteArray PackedDib(const QImage& image);

}  // namespace dorix::test
