/*
 * Loads a picture file into a QImage by looking up its extension's picture row and calling that
 * row's handler. LoadPictureToBitmap chains the steps: LoadPictureByExtension, then
 * FlattenOntoBackground, then a shrink to the box and a conversion to Format_BGR888. Decoders that
 * flatten while decoding receive the background colour. Icons and metafiles are flattened
 * afterwards by FlattenOntoBackground.
 */
#include "media/Picture.h"

#include <QPainter>

#include "media/BitmapShrink.h"
#include "media/MediaKinds.h"
#include "media/Metafile.h"
#include "media/RasterReader.h"

namespace dorix {

namespace {

QByteArray FileBytes(const std::string& fileName) {
  const std::vector<uint8_t> bytes = ReadPictureFile(fileName);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The file is read once, and the same bytes serve both the boxed decode and the full-size
// fallback.
QImage LoadBmp(const std::string& fileName, FitBox box) {
  const std::vector<uint8_t> bytes = ReadPictureFile(fileName);
  // Bitmaps larger than the box go straight into it where their kind allows.
  const Bitmap fitted = DecodeBmpIntoBox(bytes.data(), bytes.size(), box);
  // When the boxed decode gives an empty bitmap, ReadBmp decodes the whole file at full size
  // instead.
  if (!fitted.IsEmpty()) return BitmapToImage(fitted);
  return ReadBmp(
      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

// A toolkit-free decoder of a kind that lays its transparent parts onto the colour.
using Decoder = Bitmap (*)(const uint8_t*, size_t, FitBox, uint32_t);
Bitmap Decode(Decoder decode, const std::string& fileName, FitBox box, uint32_t background) {
  const std::vector<uint8_t> bytes = ReadPictureFile(fileName);
  return decode(bytes.data(), bytes.size(), box, background);
}

[[noreturn]] void UnknownExtension(const std::string& fileName) {
  const std::string ext = FileExtension(fileName);
  // FileExtension's result carries the dot, which substr(1) drops so the message reads "(.xyz)"; a
  // name with no extension gives "(.)".
  throw PictureError("Unknown picture file extension (." + (ext.empty() ? ext : ext.substr(1)) + ")");
}

}  // namespace

bool NeedsFlatten(const std::string& fileName) {
  const MediaKind* kind = MediaKindOf(fileName, MediaClass::Picture);
  // A name with no picture row counts as needing flattening, so its image is always composited.
  return !kind || kind->flattening == Flattening::AfterLoading;
}

void LoadPictureByExtension(PictureHolder& holder, const std::string& fileName, FitBox box,
                            uint32_t background) {
  const MediaKind* kind = MediaKindOf(fileName, MediaClass::Picture);
  // This throws, so the switch below never sees a null row.
  if (!kind) UnknownExtension(fileName);
  switch (kind->handler) {
    case MediaHandler::Jpeg: {
      Bitmap bitmap;
      LoadJpegToBitmap(bitmap, fileName, box);
      holder.Image = BitmapToImage(bitmap);
      return;
    }
    case MediaHandler::Gif: {
      Bitmap bitmap;
      LoadGifToBitmap(bitmap, fileName, box);
      holder.Image = BitmapToImage(bitmap);
      return;
    }
    case MediaHandler::Bmp:
      holder.Image = LoadBmp(fileName, box);
      return;
    case MediaHandler::Icon:
      holder.Image = ReadIcon(FileBytes(fileName));
      return;
    case MediaHandler::Wmf:
      holder.Image = RenderWmf(FileBytes(fileName), box);
      return;
    case MediaHandler::Emf:
      holder.Image = RenderEmf(FileBytes(fileName), box);
      return;
    case MediaHandler::Png: {
      Bitmap bitmap;
      LoadPngToBitmap(bitmap, fileName, box, background);
      holder.Image = BitmapToImage(bitmap);
      return;
    }
    case MediaHandler::WebP:
      holder.Image = BitmapToImage(Decode(&DecodeWebp, fileName, box, background));
      return;
    case MediaHandler::Heif:
      holder.Image = BitmapToImage(Decode(&DecodeHeif, fileName, box, background));
      return;
    // Music handlers do not belong to picture rows; if one appears, it ends in the
    // unknown-extension error.
    case MediaHandler::Mpeg:
    case MediaHandler::Wave:
    case MediaHandler::Midi:
      break;
  }
  UnknownExtension(fileName);
}

QImage FlattenOntoBackground(QImage picture, const std::string& fileName, uint32_t background) {
  // The picture is returned untouched only when its kind is not flattened after loading and it has
  // no alpha channel.
  if (!NeedsFlatten(fileName) && !picture.hasAlphaChannel()) return picture;
  QImage flat(picture.size(), QImage::Format_RGB32);
  flat.fill(ColorFromBGR(background));
  // The temporary QPainter ends with the statement, so drawing is finished before flat is
  // returned.
  QPainter(&flat).drawImage(0, 0, picture);
  return flat;
}

void LoadPictureToBitmap(QImage& target, const std::string& fileName, int boxWidth, int boxHeight,
                         uint32_t color) {
  // Returning before any load leaves target exactly as the caller had it.
  if (fileName.empty()) return;
  const FitBox box{boxWidth, boxHeight};
  PictureHolder holder;
  LoadPictureByExtension(holder, fileName, box, color);
  QImage picture = std::move(holder.Image);
  picture = FlattenOntoBackground(std::move(picture), fileName, color);
  // Everything is opaque by now, so the background under the shrunk picture would
  // never show: shrinking alone gives the same pixels as fill-then-stretch-draw.
  const PixelSize fitted = FitInBox(picture.width(), picture.height(), box);
  // The shrink is skipped when FitInBox leaves the size unchanged, for example for a metafile
  // already drawn at its fitted size.
  if (fitted.width != picture.width() || fitted.height != picture.height())
    picture = BitmapToImage(ShrinkBitmap(ImageToBitmap(picture), fitted.width, fitted.height));
  // Images that are already Format_BGR888 skip the conversion.
  target =
      picture.format() == QImage::Format_BGR888 ? picture : picture.convertToFormat(QImage::Format_BGR888);
}

QSize FittedSize(int width, int height, int boxWidth, int boxHeight) {
  const PixelSize s = FitInBox(width, height, {boxWidth, boxHeight});
  return {s.width, s.height};
}

}  // namespace dorix
