#include <cstdint>

#include "media/Decoders.h"

// Any bytes as a GIF: its first image decodes or PictureError is thrown.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    dorix::DecodeGif(data, size);
  } catch (const dorix::PictureError&) {
  }
  return 0;
}
