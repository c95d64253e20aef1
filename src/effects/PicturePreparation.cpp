/*
 * Prepares a decoded picture for showing. The picture is first flattened onto fit.color. It is
 * then either scaled to exactly the client size (FillClient) or shrunk into the client when
 * shrinkToFit asks for it and it is larger. Finally it is placed on a background canvas planned by
 * PlanBorder. loadedCopy_ carries the previous picture's size between calls, so it must be read
 * before being overwritten with the new image.
 */
#include "effects/PicturePreparation.h"

#include <QPainter>

#include "base/QtColor.h"
#include "effects/SurfaceGeometry.h"
#include "media/BitmapShrink.h"

namespace dorix {

namespace {

// The picture at exactly width x height: area-averaged where it shrinks both ways,
// smoothly interpolated where it grows.
QImage ScaledTo(QImage image, int width, int height) {
  if (image.width() == width && image.height() == height) return image;
  // Area averaging is used only when neither side grows; if either side grows, Qt's smooth scaling
  // is used and converted to the 24-bit BGR layout the other path yields.
  if (image.width() >= width && image.height() >= height)
    return BitmapToImage(ShrinkBitmap(ImageToBitmap(image), width, height));
  return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_BGR888);
}

}  // namespace

QImage PicturePreparer::Prepare(QImage image, const std::string& fileName, const PictureFitting& fit,
                                Rect& imageRect) {
  const QColor background = ColorFromBGR(fit.color);
  image = FlattenOntoBackground(std::move(image), fileName, fit.color);
  // FillClient with a zero client side falls through to the framing path.
  const bool fill = fit.frame == PictureFrame::FillClient && fit.clientWidth > 0 && fit.clientHeight > 0;
  if (fill) {
    image = ScaledTo(std::move(image), fit.clientWidth, fit.clientHeight);
  } else if (fit.shrinkToFit && (image.width() > fit.clientWidth || image.height() > fit.clientHeight)) {
    const PixelSize fitted = FitInBox(image.width(), image.height(), {fit.clientWidth, fit.clientHeight});
    image = BitmapToImage(ShrinkBitmap(ImageToBitmap(image), fitted.width, fitted.height));
  }
  // For the first picture the kept copy is this image itself, so its frame targets its own size.
  if (!loadedCopy_) loadedCopy_ = std::make_unique<PictureHolder>(PictureHolder{image});
  if (fill) {
    imageRect = {0, 0, image.width(), image.height()};
    loadedCopy_->Image = image;
    return image;
  }
  // The previous picture's size, so that a smaller picture still covers all of it.
  const bool pad = fit.frame == PictureFrame::PadToClient;
  // Read before loadedCopy_ takes the new image below.
  const int targetWidth = pad ? fit.clientWidth : loadedCopy_->Width();
  const int targetHeight = pad ? fit.clientHeight : loadedCopy_->Height();
  const BorderPlan border = PlanBorder(image.width(), image.height(), targetWidth, targetHeight, pad);
  imageRect = border.image;
  loadedCopy_->Image = image;
  if (!border.needed) return image;
  // The canvas is filled with the background colour and the image is drawn at the offset the plan
  // chose.
  QImage canvas(border.canvasWidth, border.canvasHeight, QImage::Format_BGR888);
  canvas.fill(background);
  QPainter(&canvas).drawImage(border.image.left, border.image.top, image);
  return canvas;
}

}  // namespace dorix
