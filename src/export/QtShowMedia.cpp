#include "export/QtShowMedia.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "export/VideoExport.h"
#include "media/Picture.h"
#include "runtime/CaptionFont.h"

namespace dorix {

QtShowMedia::QtShowMedia(const TSaverSetting& s, int width, int height)
    // The show's window: the whole frame, pictures shrunk into it, never padded; or,
    // stretched, every picture made the frame's size.
    : fit_{width, height, s.BackgroundColor, true,
           s.Stretch ? PictureFrame::FillClient : PictureFrame::CoverPrevious},
      font_(CaptionFontOf(s)),
      color_(CaptionColorOf(s)) {}

bool QtShowMedia::LoadPicture(const std::string& path, ShownPicture& out, std::string& error) {
  try {
    TPicture loaded;
    LoadPictureByExtension(loaded, path, FitBox{fit_.clientWidth, fit_.clientHeight}, fit_.color);
    const QImage image = preparer_.Prepare(loaded.Image, path, fit_, out.imageRect);
    out.image = ImageToBitmap(image);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "cannot be shown";
  }
  return false;
}

bool QtShowMedia::CheckPicture(const std::string& path, std::string& error) {
  try {
    TPicture loaded;
    LoadPictureByExtension(loaded, path, FitBox{fit_.clientWidth, fit_.clientHeight}, fit_.color);
    if (!loaded.IsEmpty()) return true;
    error = "the picture is empty";
  } catch (const std::exception& e) {
    error = e.what();
  }
  return false;
}

CaptionStamp QtShowMedia::DrawCaption(const std::string& text) {
  CaptionStamp stamp;
  if (text.empty()) return stamp;
  const QString qtext = QString::fromStdString(text);
  const QFontMetrics metrics(font_);
  stamp.textWidth = metrics.horizontalAdvance(qtext);
  stamp.textHeight = metrics.height();
  // Room for what reaches past the advance (italics, overhangs).
  stamp.padX = std::max(4, stamp.textHeight / 2);
  stamp.padY = 2;
  stamp.width = stamp.textWidth + 2 * stamp.padX;
  stamp.height = stamp.textHeight + 2 * stamp.padY;
  QImage image(stamp.width, stamp.height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setFont(font_);
    p.setPen(color_);
    p.drawText(stamp.padX, stamp.padY + metrics.ascent(), qtext);
  }
  stamp.pixels.resize(static_cast<size_t>(stamp.width) * stamp.height);
  for (int y = 0; y < stamp.height; ++y)
    std::memcpy(stamp.pixels.data() + static_cast<size_t>(y) * stamp.width, image.constScanLine(y),
                static_cast<size_t>(stamp.width) * 4);
  return stamp;
}

namespace {

std::unique_ptr<ShowMedia> MakeQtShowMedia(const TSaverSetting& setting, int width, int height) {
  return std::make_unique<QtShowMedia>(setting, width, height);
}

}  // namespace

ExportResult ExportVideo(const ExportJob& job, const ExportProgressFn& progress,
                         const std::atomic<bool>& cancel) {
  return ExportVideo(job, MakeQtShowMedia, progress, cancel);
}

ExportResult ExportVideo(const ExportJob& job, const TSaverSetting& setting, const ExportProgressFn& progress,
                         const std::atomic<bool>& cancel) {
  return ExportVideo(job, setting, MakeQtShowMedia, progress, cancel);
}

}  // namespace dorix
