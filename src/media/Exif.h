#pragma once

#include <cstddef>
#include <cstdint>

namespace dorix {

// The orientation (1..8, as EXIF numbers them) recorded in the payload of a JPEG
// APP1 marker; 1 when the payload is not EXIF, has no orientation or is damaged.
int ExifOrientation(const uint8_t* payload, size_t size);

}  // namespace dorix
