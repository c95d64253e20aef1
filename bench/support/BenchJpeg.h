#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace dorix::bench {

// An RGB JPEG of width x height in memory; fillRow writes row y's width * 3 samples
// and is called for each row from top to bottom.
std::vector<uint8_t> EncodeJpeg(int width, int height, int quality,
                                const std::function<void(int y, uint8_t* rgb)>& fillRow);

}  // namespace dorix::bench
