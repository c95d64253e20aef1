#include <cstdint>

#include "media/Decoders.h"

// Any bytes as a JPEG, decoded at full size and fitted into a box (which takes the
// scaled-decode path): each either decodes or throws PictureError.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    dorix::DecodeJpeg(data, size, (size & 1) ? dorix::FitBox{320, 240} : dorix::FitBox{});
  } catch (const dorix::PictureError&) {
  }
  return 0;
}
