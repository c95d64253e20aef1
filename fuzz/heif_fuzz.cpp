#include <cstdint>

#include "media/Decoders.h"

// libheif 1.15 leaves the data it handed dav1d behind when dav1d refuses it. We never
// call dav1d ourselves, so what dav1d allocated and nobody freed is the libraries'
// own leak, beyond our reach (the fuzzer's fast stacks end inside libdav1d).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdav1d.so\n";
}

// Any bytes as a HEIF or AVIF file: each either decodes or throws PictureError. Inputs go
// through a box as the show and the builder load them, alternately a small one (the
// shrinking path) and one as large as a screen, on a colour, so that transparent
// pictures are laid on it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    dorix::DecodeHeif(data, size, (size & 1) ? dorix::FitBox{320, 240} : dorix::FitBox{1920, 1080},
                      0x00804020);
  } catch (const dorix::PictureError&) {
  }
  return 0;
}
