/*
 * Turns the bitmaps inside metafiles into Qt images. It measures the header and colour table,
 * checks the declared size against the pixel limit, then puts a 14-byte bitmap file header in
 * front so Qt's bmp reader can decode it. A packed DIB is split at the measured size.
 */
#include "media/Dib.h"

#include "media/Decoders.h"
#include "media/RasterReader.h"

namespace dorix {

namespace {

constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBitfields = 3, kAlphaBitfields = 6;

// Header plus colour table, in bytes; 0 when the header is not one we know.
size_t InfoSize(ByteReader info) {
  const uint32_t headerSize = info.U32(0);
  if (headerSize == kCoreHeaderSize) {
    const int bits = info.U16(10);
    return headerSize + (bits <= 8 ? size_t{3} << bits : 0);
  }
  if (headerSize < kInfoHeaderSize || headerSize > 4096) return 0;
  const int bits = info.U16(14);
  const uint32_t compression = info.U32(16);
  size_t colors = info.U32(32);
  if (colors == 0 && bits <= 8) colors = size_t{1} << bits;
  if (colors > 65536) return 0;
  size_t masks = 0;
  if (headerSize == kInfoHeaderSize && compression == kBitfields) masks = 12;
  if (headerSize == kInfoHeaderSize && compression == kAlphaBitfields) masks = 16;
  return headerSize + masks + colors * 4;
}

}  // namespace

bool DibIsBottomUp(ByteReader info) {
  return info.U32(0) == kCoreHeaderSize || info.I32(8) > 0;
}

QImage DecodeDib(ByteReader info, ByteReader bits) {
  const size_t infoSize = InfoSize(info);
  if (infoSize == 0 || !info.Has(0, infoSize) || bits.Size() == 0) return {};
  try {
    const bool core = info.U32(0) == kCoreHeaderSize;
    const int64_t width = core ? info.U16(4) : info.I32(4);
    const int64_t height = core ? info.U16(6) : info.I32(8);
    // Core sizes are unsigned; a negative info height marks top-down rows, so its magnitude is
    // checked. A throw here yields a null image.
    CheckPictureSize(width, height < 0 ? -height : height);
    // A bitmap file is a 14-byte file header in front of the very same DIB.
    const size_t total = 14 + infoSize + bits.Size();
    QByteArray file(static_cast<qsizetype>(total), '\0');
    auto* p = reinterpret_cast<uint8_t*>(file.data());
    const auto put32 = [](uint8_t* at, size_t v) {
      for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Signature, file size at 2, zeroed reserved bytes, pixel offset at 10, little-endian: 40
    // header bytes and 1000 pixel bytes give 1054 and 54.
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, total);
    put32(p + 10, 14 + infoSize);
    std::memcpy(p + 14, info.Data(), infoSize);
    std::memcpy(p + 14 + infoSize, bits.Data(), bits.Size());
    return ReadImageAs(file, "bmp");
  } catch (const PictureError&) {
    return {};
  }
}

QImage DecodePackedDib(ByteReader dib) {
  const size_t infoSize = InfoSize(dib);
  if (infoSize == 0 || !dib.Has(0, infoSize)) return {};
  return DecodeDib(dib.Sub(0, infoSize), dib.Sub(infoSize, dib.Size() - infoSize));
}

}  // namespace dorix
