#include <cstdint>

#include "media/Decoders.h"

// Any bytes as a palette or run-length bitmap decoded into a small box: a fitted
// bitmap, an empty one (left to the general reader), or PictureError.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    dorix::DecodeBmpIntoBox(data, size, {7, 5});
  } catch (const dorix::PictureError&) {
  }
  return 0;
}
