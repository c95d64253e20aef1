#include <cstdint>
#include <vector>

#include "music/MpegDecoder.h"

// Any bytes through mpegdll.dll's decoding path to PCM: opening, scanning for the
// length, seeking and decoding must neither crash nor hang.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto decoder = dorix::mpeg::MpegDecoder::Open(dorix::mpeg::MemorySource(data, size), nullptr);
  if (!decoder) return 0;
  const int64_t length = decoder->LengthFrames();
  std::vector<int16_t> block(4096 * static_cast<size_t>(decoder->Format().Channels));
  // A few bytes can promise hours of sound; ten seconds tell enough.
  const long limit = 10L * decoder->Format().Rate;
  for (long total = 0; total < limit;) {
    const long n = decoder->Read(block.data(), 4096);
    if (n <= 0) break;
    total += n;
  }
  if (length > 0 && decoder->SeekFrame(static_cast<int64_t>(size) % length))
    decoder->Read(block.data(), 4096);
  return 0;
}
