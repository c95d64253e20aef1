#pragma once

#include <string>

#include "base/Bitmap.h"

namespace dorix {

// Writes a 24-bit bottom-up BMP; false when the file cannot be written.
bool WriteBmp24(const Bitmap& bitmap, const std::string& fileName);

}  // namespace dorix
