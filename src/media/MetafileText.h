#pragma once

#include <QColor>
#include <QString>

#include "media/ByteReader.h"

namespace dorix {

// A COLORREF (0x00BBGGRR); the palette flags in the top byte are ignored.
inline QColor ColorRef(uint32_t c) {
  return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

// Eight-bit text of the Windows Western code page, as old metafiles store it.
QString Windows1252(ByteReader bytes);

// Little-endian UTF-16 text of count code units starting at offset.
QString Utf16(ByteReader bytes, size_t offset, size_t count);

// A NUL-terminated face name of at most maxUnits units.
QString FaceName8(ByteReader bytes, size_t offset, size_t maxUnits);
QString FaceName16(ByteReader bytes, size_t offset, size_t maxUnits);

}  // namespace dorix
