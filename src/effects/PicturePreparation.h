#pragma once

// What a surface does to a picture once it is decoded, before it can be shown: drawn
// onto the background colour when it may be transparent, shrunk into the control
// when it is larger, and framed so that it covers the picture before it (or the whole
// control); or, when the control stretches what it shows over all of itself, scaled to
// the control's size. Shared by the show's surface and by anything that must show a
// picture as the show does without a window.

#include <QColor>
#include <QImage>
#include <cstdint>
#include <memory>
#include <string>

#include "base/Geometry.h"
#include "media/Picture.h"

namespace dorix {

// Where a prepared picture goes in the control.
enum class PictureFrame {
  CoverPrevious,  // framed so that it covers all of the picture before it
  PadToClient,    // framed to the whole control and a little more (the small previews)
  // Scaled to exactly the control's size, no frame. For a control that stretches what
  // it shows over all of itself: a frame sized after the previous picture would be
  // stretched with it, and the same picture would fill the control or sit small in it
  // by what came before.
  FillClient,
};

struct PictureFitting {
  int clientWidth = 0;
  int clientHeight = 0;
  uint32_t color = 0;  // 0x00BBGGRR
  bool shrinkToFit = false;
  PictureFrame frame = PictureFrame::CoverPrevious;
};

// Keeps the size of the previous picture between pictures, as the frame of the next
// one depends on it.
class PicturePreparer {
 public:
  // The picture ready to show; imageRect receives where the image itself lies in it.
  // Throws what Qt's allocation or the shrinking throws; imageRect and the kept copy
  // may then already have changed.
  QImage Prepare(QImage image, const std::string& fileName, const PictureFitting& fit, Rect& imageRect);
  // The last picture as loaded and fitted, before its frame; null before the first.
  const PictureHolder* LoadedCopy() const { return loadedCopy_.get(); }

 private:
  std::unique_ptr<PictureHolder> loadedCopy_;
};

}  // namespace dorix
