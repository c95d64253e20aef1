#include <cstdint>

#include "media/Decoders.h"

// Any bytes as a GIF: its first image decodes or PictureError is thrown, at full size
// and shrunk into a small box as its rows come.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const dorix::FitBox box : {dorix::FitBox{}, dorix::FitBox{7, 5}}) {
    try {
      dorix::DecodeGif(data, size, box);
    } catch (const dorix::PictureError&) {
    }
  }
  return 0;
}
