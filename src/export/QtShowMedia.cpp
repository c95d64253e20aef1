/*
 * Supplies the video export with pictures and captions drawn through Qt. Each picture is loaded
 * into a holder fitted to the frame size and background color, then passed through the
 * PicturePreparer, which places it in the frame and reports its rectangle. Captions are stamped in
 * the font and color read from the settings. Both ExportVideo overloads hand MakeQtShowMedia to
 * the general export as its media factory.
 */
#include "export/QtShowMedia.h"

#include "export/VideoExport.h"
#include "media/Picture.h"
#include "runtime/CaptionFont.h"
#include "show/CaptionDrawing.h"

namespace dorix {

QtShowMedia::QtShowMedia(const SaverSetting& s, int width, int height)
    // The show's window: the whole frame, pictures shrunk into it, never padded; or,
    // stretched, every picture made the frame's size.
    : fit_{width, height, s.BackgroundColor, true,
           s.Stretch ? PictureFrame::FillClient : PictureFrame::CoverPrevious},
      font_(CaptionFontOf(s)),
      color_(CaptionColorOf(s)) {}

bool QtShowMedia::LoadPicture(const std::string& path, ShownPicture& out, std::string& error) {
  try {
    PictureHolder loaded;
    // Loading both decodes and fits the picture. Any exception, even one not derived from
    // std::exception, becomes the reason in error.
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
    PictureHolder loaded;
    LoadPictureByExtension(loaded, path, FitBox{fit_.clientWidth, fit_.clientHeight}, fit_.color);
    // This never calls preparer_. An empty picture fails with its own reason.
    if (!loaded.IsEmpty()) return true;
    error = "the picture is empty";
  } catch (const std::exception& e) {
    error = e.what();
  }
  return false;
}

CaptionStamp QtShowMedia::DrawCaption(const std::string& text) {
  return DrawCaptionStamp(text, font_, color_);
}

namespace {

std::unique_ptr<ShowMedia> MakeQtShowMedia(const SaverSetting& setting, int width, int height) {
  return std::make_unique<QtShowMedia>(setting, width, height);
}

}  // namespace

ExportResult ExportVideo(const ExportJob& job, const ExportProgressFn& progress,
                         const std::atomic<bool>& cancel) {
  return ExportVideo(job, MakeQtShowMedia, progress, cancel);
}

ExportResult ExportVideo(const ExportJob& job, const SaverSetting& setting, const ExportProgressFn& progress,
                         const std::atomic<bool>& cancel) {
  return ExportVideo(job, setting, MakeQtShowMedia, progress, cancel);
}

}  // namespace dorix
