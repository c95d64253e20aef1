#include "media/RasterReader.h"

#include <QBuffer>
#include <QImageReader>

#include "media/Decoders.h"

namespace dorix {

QImage ReadImageAs(const QByteArray& bytes, const char* format, int imageIndex) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  // Qt's own guard, in case a handler sizes its buffers by a field other than the
  // one size() reports; four bytes a pixel is the most any reader here allocates.
  reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 >> 20));
  if (imageIndex > 0 && !reader.jumpToImage(imageIndex)) return {};
  const QSize size = reader.size();
  if (size.isValid()) CheckPictureSize(size.width(), size.height());
  // Qt's readers leave the rows of a file cut short as whatever memory held. Given a
  // cleared image of the size and format they produce, they fill that one instead,
  // and the rows they never got stay black.
  QImage image;
  const QImage::Format produced = reader.imageFormat();
  if (size.isValid() && produced != QImage::Format_Invalid) {
    image = QImage(size, produced);
    image.fill(0);
  }
  if (!reader.read(&image)) return {};
  return image;
}

QImage ReadBmp(const QByteArray& bytes) {
  const QImage image = ReadImageAs(bytes, "bmp");
  if (image.isNull()) throw PictureError("Bitmap image is not valid");
  return image.convertToFormat(QImage::Format_BGR888);
}

namespace {

// The directory entry with the most pixels, then the most colours. Width and height
// are one byte each, 0 standing for 256.
int LargestIcon(const QByteArray& bytes) {
  const auto* d = reinterpret_cast<const uint8_t*>(bytes.constData());
  const auto u16 = [&](qsizetype at) { return d[at] | d[at + 1] << 8; };
  if (bytes.size() < 6) return 0;
  const int count = u16(4);
  int best = 0;
  int64_t bestScore = -1;
  for (int i = 0; i < count && 6 + (i + 1) * 16 <= bytes.size(); ++i) {
    const uint8_t* e = d + 6 + i * 16;
    const int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    const int64_t score = int64_t{w} * h * 64 + u16(6 + i * 16 + 6);
    if (score > bestScore) bestScore = score, best = i;
  }
  return best;
}

}  // namespace

QImage ReadIcon(const QByteArray& bytes) {
  const QImage image = ReadImageAs(bytes, "ico", LargestIcon(bytes));
  if (image.isNull()) throw PictureError("Icon image is not valid");
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace dorix
