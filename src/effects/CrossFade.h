#pragma once

#include <cstddef>
#include <cstdint>

namespace dorix {

// Style 118, byte by byte: out = a * (100 - p) / 100 + p * b / 100, each term
// truncated on its own. Channels and row padding alike, so the loop runs over whole
// buffers of n bytes.
void CrossFade(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t n, int p);

}  // namespace dorix
