/*
 * Plays any bytes as an EMF picture through the shared metafile harness.
 */
#include "MetafileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return PlayMetafile(data, size,
                      [](const QByteArray& bytes, dorix::FitBox box) { dorix::RenderEmf(bytes, box); });
}
