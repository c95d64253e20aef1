#pragma once

#include <cstdint>
#include <vector>

#include "base/Geometry.h"
#include "effects/PixelPlane.h"

namespace dorix {

// Nearest-neighbour scaled copy of a source rectangle into a destination rectangle.
//
// Like StretchBlt with a plain source copy: an extent whose far edge lies before its
// near edge covers the pixels between the two edges and mirrors them; a mirrored
// source and a mirrored destination cancel out. Destination pixel k of an extent of
// n pixels takes source pixel floor(k * m / n) of an extent of m pixels. Only
// destination pixels inside the destination plane and the clip rectangle whose source
// pixel lies inside the source plane are written; the rest keep what they hold.
//
// The object keeps its lookup tables between calls so that a frame allocates nothing.
class StretchCopier {
 public:
  static constexpr Rect kNoClip{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};

  // How rows of 24-bit pixels are gathered: with the widest byte permutes the processor
  // has, or pixel by pixel as any x86-64 can (what the tests compare the first with).
  enum class Gather { Widest, PixelByPixel };
  explicit StretchCopier(Gather gather = Gather::Widest);

  // Returns the bounding rectangle of the pixels written (empty when none).
  Rect Copy(const PixelPlane& dst, const Rect& d, const ConstPixelPlane& src, const Rect& s,
            const Rect& clip = kNoClip);

  // The rectangle Copy would write, without writing.
  Rect Reach(int dstWidth, int dstHeight, const Rect& d, int srcWidth, int srcHeight, const Rect& s,
             const Rect& clip = kNoClip);

 private:
  struct AxisRun {
    int dstFirst = 0;  // first destination index written
    int count = 0;     // consecutive destination indices written
    bool identity = false;
  };
  // Fills map with the source index of each written destination index.
  static AxisRun MapAxis(int d0, int d1, int s0, int s1, int dstSize, int srcSize, int clip0, int clip1,
                         std::vector<uint32_t>& map);

  void PlanPermutes(int count, int dstBpp);

 public:
  // A run of destination pixels (up to 21 of 24 bits, 16 of 32) whose sources all lie
  // within 128 bytes of the source row: two loads, one byte permute and one store make
  // the whole run.
  struct PermuteBlock {
    uint8_t index[64];  // for each destination byte, its byte in the 128-byte window
    uint64_t loadLow;   // the window's bytes a run uses, read alone near the source's end
    uint64_t loadHigh;
    uint64_t store;   // the run's bytes in the destination row
    uint32_t window;  // the window's first byte in the source row
    uint32_t out;     // the run's first byte in the destination run
  };

 private:
  bool permutes_ = false;
  std::vector<uint32_t> xmap_;
  std::vector<uint32_t> ymap_;
  std::vector<PermuteBlock> blocks_;
};

}  // namespace dorix
