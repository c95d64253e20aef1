/*
 * Reads the orientation value from EXIF data. ExifOrientation and ExifChunkOrientation remove an
 * optional six-byte "Exif\0\0" header and pass the rest to TiffOrientation. TiffOrientation takes
 * the byte order from the first two bytes, checks the 42 marker, and scans the first directory for
 * the orientation tag. It reads through a TiffReader that holds the buffer, its size and the byte
 * order. Every failure returns 1, the plain upright orientation.
 */
#include "media/Exif.h"

#include <cstring>

namespace dorix {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

class TiffReader {
 public:
  TiffReader(const uint8_t* data, size_t size, bool bigEndian) : data_(data), size_(size), big_(bigEndian) {}

  // The bound is written as count <= size_ - offset only after offset <= size_ holds, so no sum
  // can overflow; e.g. offset 10 and count 12 in 20 bytes fails, since 12 > 10.
  bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
  uint16_t U16(size_t at) const {
    return big_ ? static_cast<uint16_t>(data_[at] << 8 | data_[at + 1])
                : static_cast<uint16_t>(data_[at + 1] << 8 | data_[at]);
  }
  uint32_t U32(size_t at) const {
    // Two 16-bit halves, ordered by byte order; big-endian bytes 00 00 00 08 give 8.
    return big_ ? static_cast<uint32_t>(U16(at)) << 16 | U16(at + 2)
                : static_cast<uint32_t>(U16(at + 2)) << 16 | U16(at);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  bool big_;
};

}  // namespace

int ExifOrientation(const uint8_t* payload, size_t size) {
  if (!payload || size < sizeof kExifHeader || std::memcmp(payload, kExifHeader, sizeof kExifHeader) != 0)
    return 1;
  return TiffOrientation(payload + sizeof kExifHeader, size - sizeof kExifHeader);
}

int ExifChunkOrientation(const uint8_t* chunk, size_t size) {
  if (chunk && size >= sizeof kExifHeader && std::memcmp(chunk, kExifHeader, sizeof kExifHeader) == 0)
    return ExifOrientation(chunk, size);
  return TiffOrientation(chunk, size);
}

int TiffOrientation(const uint8_t* tiff, size_t tiffSize) {
  if (!tiff || tiffSize < 8) return 1;
  bool big;
  if (tiff[0] == 'I' && tiff[1] == 'I')
    big = false;
  else if (tiff[0] == 'M' && tiff[1] == 'M')
    big = true;
  else
    return 1;
  const TiffReader r(tiff, tiffSize, big);
  if (r.U16(2) != 42) return 1;
  // The directory offset counts from the start of the TIFF structure, not from any Exif header.
  const size_t ifd = r.U32(4);
  if (!r.Has(ifd, 2)) return 1;
  const size_t entries = r.U16(ifd);
  for (size_t i = 0; i < entries; ++i) {
    // Entries are 12 bytes (tag, type, count, value) after the 2-byte count; with ifd 8, entry 1
    // starts at 22.
    const size_t entry = ifd + 2 + i * 12;
    if (!r.Has(entry, 12)) return 1;
    if (r.U16(entry) != kOrientationTag) continue;
    // Only a SHORT with count at least 1 is accepted; its value sits in the first two bytes of the
    // value field.
    if (r.U16(entry + 2) != kShortType || r.U32(entry + 4) < 1) return 1;
    const int value = r.U16(entry + 8);
    // Values outside 1..8 fall back to 1.
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

}  // namespace dorix
