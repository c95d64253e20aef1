#pragma once

// What the show renderer needs that takes a toolkit: pictures decoded and made ready
// as the show's surface makes them, and caption text drawn in the caption font.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Bitmap.h"
#include "base/Geometry.h"
#include "show/ScreenCompositor.h"

namespace dorix {

struct ShownPicture {
  Bitmap image;    // flattened, shrunk into the frame and framed as the surface does
  Rect imageRect;  // where the picture itself lies in image
};

class ShowMedia {
 public:
  virtual ~ShowMedia() = default;
  // Decodes and prepares the picture; false and the reason in error when it cannot be
  // shown. Remembers the picture's size for the frame of the next one.
  virtual bool LoadPicture(const std::string& path, ShownPicture& out, std::string& error) = 0;
  // Only decodes: whether the picture can be shown at all.
  virtual bool CheckPicture(const std::string& path, std::string& error) = 0;
  // The caption's text in the show's caption font; an empty stamp for no text.
  virtual CaptionStamp DrawCaption(const std::string& text) = 0;
};

}  // namespace dorix
