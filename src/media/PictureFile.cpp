/*
 * Guards picture loading with two limits: CheckPictureSize rejects dimensions outside the pixel
 * limit, and ReadPictureFile reads a whole file into memory only while it stays under the byte
 * limit. Each failure becomes a PictureError naming the size or the file along with the system's
 * error text.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "media/Decoders.h"

namespace dorix {

void CheckPictureSize(int64_t width, int64_t height) {
  // Zero or negative sides fail here, and the product is formed only after both sides pass their
  // own limits.
  if (width > 0 && height > 0 && width <= kMaxPicturePixels && height <= kMaxPicturePixels &&
      width * height <= kMaxPicturePixels)
    return;
  throw PictureError("Picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels)");
}

std::vector<uint8_t> ReadPictureFile(const std::string& fileName) {
  const auto fail = [&](int error) {
    return PictureError("Cannot open file \"" + fileName + "\". " + std::strerror(error));
  };
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"), &std::fclose);
  if (!file) throw fail(errno);
  std::vector<uint8_t> bytes;
  // Room for the whole file at once: growing by doubling would hold up to three times
  // a large file for a moment.
  struct stat st {};
  // Only a regular file of known size within the limit gets the up-front reservation; other inputs
  // grow as they are read.
  if (fstat(fileno(file.get()), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      st.st_size <= kMaxPictureFileBytes)
    bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
    // The check comes before the insert, so the buffer never holds more than the limit, and an
    // oversized file fails with EFBIG.
    if (static_cast<int64_t>(bytes.size() + got) > kMaxPictureFileBytes) throw fail(EFBIG);
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  // fread returns zero at both end of file and error, and ferror tells them apart; EIO stands in
  // when errno was left at zero.
  if (std::ferror(file.get())) throw fail(errno ? errno : EIO);
  return bytes;
}

}  // namespace dorix
