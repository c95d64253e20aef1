#include <cstdint>

#include "media/Decoders.h"
#include "media/HeifCheck.h"

// Any bytes through the check that runs before libheif reads a HEIF file, alone, so that
// many more box layouts are tried than the whole decoder gets through. Whatever the
// items claim, its work must stay within the file's own size: the run's time and
// memory limits (scripts/run-fuzz.sh) catch a check that copies more.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    dorix::CheckHeifCodedSizes(data, size);
  } catch (const dorix::PictureError&) {
  }
  return 0;
}
