#include <cstdint>

#include "media/Decoders.h"

// Any bytes as a JPEG: each either decodes or throws PictureError. Inputs go through
// a box as the show and the builder load them: a small one takes the scaled-decode
// path, a large one the full decode for all but huge declared sizes, which would
// only make each run a long fill of a grey picture.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    dorix::DecodeJpeg(data, size, (size & 1) ? dorix::FitBox{320, 240} : dorix::FitBox{4096, 4096});
  } catch (const dorix::PictureError&) {
  }
  return 0;
}
