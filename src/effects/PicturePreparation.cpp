#include "effects/PicturePreparation.h"

#include <QPainter>

#include "base/QtColor.h"
#include "effects/SurfaceGeometry.h"
#include "media/BitmapShrink.h"

namespace dorix {

QImage PicturePreparer::Prepare(QImage image, const std::string& fileName, const PictureFitting& fit,
                                Rect& imageRect) {
  const QColor background = ColorFromBGR(fit.color);
  image = FlattenOntoBackground(std::move(image), fileName, fit.color);
  if (fit.shrinkToFit && (image.width() > fit.clientWidth || image.height() > fit.clientHeight)) {
    const PixelSize fitted = FitInBox(image.width(), image.height(), {fit.clientWidth, fit.clientHeight});
    image = BitmapToImage(ShrinkBitmap(ImageToBitmap(image), fitted.width, fitted.height));
  }
  if (!loadedCopy_) loadedCopy_ = std::make_unique<TPicture>(TPicture{image});
  // The previous picture's size, so that a smaller picture still covers all of it.
  const int targetWidth = fit.padToClient ? fit.clientWidth : loadedCopy_->Width();
  const int targetHeight = fit.padToClient ? fit.clientHeight : loadedCopy_->Height();
  const BorderPlan border =
      PlanBorder(image.width(), image.height(), targetWidth, targetHeight, fit.padToClient);
  imageRect = border.image;
  loadedCopy_->Image = image;
  if (!border.needed) return image;
  QImage canvas(border.canvasWidth, border.canvasHeight, QImage::Format_BGR888);
  canvas.fill(background);
  QPainter(&canvas).drawImage(border.image.left, border.image.top, image);
  return canvas;
}

}  // namespace dorix
