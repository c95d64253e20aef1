#pragma once

// What a HEIF file's coded pictures declare, checked before libheif decodes any of
// them. libheif checks the sizes of the images it shows (ispe, grids), but the HEVC
// and AV1 decoders under it allocate whatever the coded stream's own header declares:
// a kilobyte file whose stream claims 30000 x 30000 pixels under a 16 x 16 image
// would cost gigabytes and minutes. So every coded item's stream headers (HEVC
// sequence parameter sets, in hvcC and in the item's data; AV1 sequence headers, in
// av1C and in the data) must declare a picture no larger than the item's own ispe
// (with room for the codec's block padding), a grid or overlay must make the size its
// ispe says, and every declared size must be within kMaxPicturePixels. Only the items
// that show the primary image are looked into (it, its tiles, its alpha), and all the
// items' data together must fit in the file, so that the check, and libheif after it,
// never work on more than the file's own bytes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace dorix {

// Empty when the file passes; else the reason, for "HEIF error: <reason>"; an image
// larger than kMaxPicturePixels throws CheckPictureSize's PictureError. A file whose
// boxes cannot be read at all is left to libheif to refuse. Runs before libheif reads
// the file.
std::string CheckHeifCodedSizes(const uint8_t* data, size_t size);

}  // namespace dorix
