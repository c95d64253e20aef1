/*
 * Turns byte runs from metafiles into QStrings: eight-bit Western text, counted UTF-16 runs, and
 * NUL-terminated face names in either width, each kept within what the ByteReader holds.
 */
#include "media/MetafileText.h"

namespace dorix {

QString Windows1252(ByteReader bytes) {
  // 0x80..0x9F differ from Latin-1; everything else maps to the same code point.
  static const char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  QString text;
  // Each byte becomes exactly one QChar, so the size is known in advance.
  text.reserve(static_cast<qsizetype>(bytes.Size()));
  for (size_t i = 0; i < bytes.Size(); ++i) {
    const uint8_t c = bytes.U8(i);
    // Bytes outside 0x80..0x9F become the code point of the same value.
    text.append(c >= 0x80 && c < 0xA0 ? QChar(kHigh[c - 0x80]) : QChar(c));
  }
  return text;
}

QString Utf16(ByteReader bytes, size_t offset, size_t count) {
  QString text;
  // A run that does not fit in the data gives an empty string, not part of the run.
  if (!bytes.Has(offset, count * 2)) return text;
  text.reserve(static_cast<qsizetype>(count));
  for (size_t i = 0; i < count; ++i) text.append(QChar(bytes.U16(offset + i * 2)));
  return text;
}

QString FaceName8(ByteReader bytes, size_t offset, size_t maxUnits) {
  size_t n = 0;
  while (n < maxUnits && bytes.Has(offset + n, 1) && bytes.U8(offset + n) != 0) ++n;
  return Windows1252(bytes.Sub(offset, n));
}

QString FaceName16(ByteReader bytes, size_t offset, size_t maxUnits) {
  size_t n = 0;
  while (n < maxUnits && bytes.Has(offset + n * 2, 2) && bytes.U16(offset + n * 2) != 0) ++n;
  return Utf16(bytes, offset, n);
}

}  // namespace dorix
