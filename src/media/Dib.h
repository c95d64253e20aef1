#pragma once

#include <QImage>

#include "media/ByteReader.h"

namespace dorix {

// A device-independent bitmap from a metafile, its header and colour table in info
// and its pixels in bits, decoded by Qt's bitmap reader. Null when it is damaged,
// compressed in a way that reader does not know, or larger than the pixel limit.
QImage DecodeDib(ByteReader info, ByteReader bits);

// The same for a packed DIB (header, colour table and pixels back to back).
QImage DecodePackedDib(ByteReader dib);

// Whether rows are stored bottom-up, which moves the origin of source rectangles.
bool DibIsBottomUp(ByteReader info);

}  // namespace dorix
