#pragma once

#include <QByteArray>
#include <QImage>

namespace dorix {

// Bytes read as one image format, never guessed from the content: JPEG data in a
// .bmp file fails here. Empty image on failure; the declared size is checked against
// the pixel limit before Qt allocates anything.
QImage ReadImageAs(const QByteArray& bytes, const char* format, int imageIndex = 0);

// A Windows bitmap file, opaque; "Bitmap image is not valid" on failure.
QImage ReadBmp(const QByteArray& bytes);

// The largest image of an icon file, with its transparency; "Icon image is not valid".
QImage ReadIcon(const QByteArray& bytes);

}  // namespace dorix
