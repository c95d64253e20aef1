#pragma once

// The show's pictures and captions for the video export, drawn with Qt's images and
// painter (no window): pictures decoded and prepared by the very code the show's
// surface uses, captions in the caption font as the surface draws them. Needs a
// QGuiApplication (fonts), which may run on another thread.

#include <QColor>
#include <QFont>
#include <memory>

#include "effects/PicturePreparation.h"
#include "export/ExportJob.h"
#include "export/ShowMedia.h"
#include "runtime/Settings.h"

namespace dorix {

class QtShowMedia final : public ShowMedia {
 public:
  QtShowMedia(const SaverSetting& setting, int width, int height);

  bool LoadPicture(const std::string& path, ShownPicture& out, std::string& error) override;
  bool CheckPicture(const std::string& path, std::string& error) override;
  CaptionStamp DrawCaption(const std::string& text) override;

 private:
  PictureFitting fit_;
  PicturePreparer preparer_;
  QFont font_;
  QColor color_;
};

// The export with these pictures and captions. Without a QGuiApplication in the
// process (a command-line run), make one first.
ExportResult ExportVideo(const ExportJob& job, const ExportProgressFn& progress,
                         const std::atomic<bool>& cancel);
// A show already read (see the overload in export/VideoExport.h).
ExportResult ExportVideo(const ExportJob& job, const SaverSetting& setting, const ExportProgressFn& progress,
                         const std::atomic<bool>& cancel);

}  // namespace dorix
