#pragma once

// Loading picture files into bitmaps, the decoder chosen by the file's extension.
// Every failure throws PictureError with the message the user will see.

#include <QImage>
#include <QSize>
#include <cstdint>
#include <string>

#include "base/Bitmap.h"
#include "base/FileName.h"
#include "base/QtColor.h"
#include "media/Decoders.h"

namespace dorix {

// The picture holder: one graphic of any supported kind. Icons and metafiles keep
// their transparency (ARGB32 premultiplied) until they are flattened onto a colour;
// everything else is opaque.
class PictureHolder {
 public:
  QImage Image;
  bool IsEmpty() const { return Image.isNull(); }
  int Width() const { return Image.width(); }
  int Height() const { return Image.height(); }
  void Clear() { Image = QImage(); }
};

// The decoder is the one the media-kinds table gives the extension (compared ignoring
// case); an extension without a picture row fails with "Unknown picture file
// extension (.xyz)". With a box, the kinds the table marks as decoded into a box come
// back already fitted (metafiles drawn at their fitted size, BMPs of the kinds our
// reader takes); the others come back at full size. Kinds the table flattens while
// decoding come back opaque, their transparent parts in background (0x00BBGGRR). On
// failure the holder keeps what it had.
void LoadPictureByExtension(PictureHolder& holder, const std::string& fileName, FitBox box = {},
                            uint32_t background = 0);

// True for the kinds the table has drawn onto the background colour after loading
// (icons and metafiles), and for a name of no picture kind.
bool NeedsFlatten(const std::string& fileName);

// Metafiles and icons, and any picture with an alpha channel, drawn onto the background
// colour (0x00BBGGRR), so that what the file leaves transparent shows that colour;
// other pictures come back as they are.
QImage FlattenOntoBackground(QImage picture, const std::string& fileName, uint32_t background);

// Load, flatten onto color (0x00BBGGRR) as above, and shrink to fit the box when one is given
// and the picture is larger. An empty file name leaves target as it was.
void LoadPictureToBitmap(QImage& target, const std::string& fileName, int boxWidth, int boxHeight,
                         uint32_t color);

// The size a picture of w x h takes when fitted into a box by the rule above.
QSize FittedSize(int width, int height, int boxWidth, int boxHeight);

// Conversions between the engine's 24-bit bitmaps and Qt images (Format_BGR888, which
// has the bitmap's very layout). Alpha is dropped, not composited.
QImage BitmapToImage(const Bitmap& bitmap);
Bitmap ImageToBitmap(const QImage& image);

}  // namespace dorix
