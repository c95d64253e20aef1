#include <cstdint>

#include "media/Decoders.h"

// Any bytes as a WEBP file: each either decodes or throws PictureError. Inputs go
// through a box as the show and the builder load them, alternately a small one (the
// shrinking path) and one as large as a screen, on a colour, so that transparent
// pictures are laid on it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    dorix::DecodeWebp(data, size, (size & 1) ? dorix::FitBox{320, 240} : dorix::FitBox{1920, 1080},
                      0x00804020);
  } catch (const dorix::PictureError&) {
  }
  return 0;
}
