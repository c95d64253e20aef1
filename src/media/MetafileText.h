#pragma once

#include <QColor>
#include <QString>

#include "base/QtColor.h"
#include "media/ByteReader.h"

namespace dorix {

// Eight-bit text of the Windows Western code page, as old metafiles store it.
QString Windows1252(ByteReader bytes);

// Little-endian UTF-16 text of count code units starting at offset.
QString Utf16(ByteReader bytes, size_t offset, size_t count);

// A NUL-terminated face name of at most maxUnits units.
QString FaceName8(ByteReader bytes, size_t offset, size_t maxUnits);
QString FaceName16(ByteReader bytes, size_t offset, size_t maxUnits);

}  // namespace dorix
