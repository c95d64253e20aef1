#pragma once

#include <cstddef>
#include <cstdint>

namespace dorix {

// The orientation (1..8, as EXIF numbers them) recorded in the payload of a JPEG
// APP1 marker; 1 when the payload is not EXIF, has no orientation or is damaged.
int ExifOrientation(const uint8_t* payload, size_t size);

// The same for an EXIF block of another container (PNG's eXIf, WebP's EXIF chunk): the
// TIFF structure alone, or, as some writers have it, behind JPEG's "Exif\0\0".
int ExifChunkOrientation(const uint8_t* chunk, size_t size);

// The orientation recorded in a TIFF structure (byte order mark first).
int TiffOrientation(const uint8_t* tiff, size_t size);

}  // namespace dorix
