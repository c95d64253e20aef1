#include <cstring>

#include "media/Picture.h"

namespace dorix {

// Format_BGR888 rows are blue, green, red and padded to four bytes, exactly as the
// engine's bitmaps are, so both directions are a row-by-row copy.
QImage BitmapToImage(const Bitmap& bitmap) {
  if (bitmap.IsEmpty()) return {};
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_BGR888);
  if (image.isNull()) throw PictureError("Picture is too large");
  const size_t n = static_cast<size_t>(bitmap.Width()) * 3;
  for (int y = 0; y < bitmap.Height(); ++y) std::memcpy(image.scanLine(y), bitmap.Row(y), n);
  return image;
}

Bitmap ImageToBitmap(const QImage& image) {
  if (image.isNull()) return {};
  const QImage bgr =
      image.format() == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_BGR888);
  Bitmap bitmap(bgr.width(), bgr.height());
  const size_t n = static_cast<size_t>(bgr.width()) * 3;
  for (int y = 0; y < bgr.height(); ++y) std::memcpy(bitmap.Row(y), bgr.constScanLine(y), n);
  return bitmap;
}

}  // namespace dorix
