#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Geometry.h"

namespace dorix {

// A run of pixels [left, right) on a row.
struct Span {
  int left;
  int right;
  bool operator==(const Span&) const = default;
};

enum class RegionOp { Union, Intersect, Xor, Difference };

// A set of pixels as horizontal bands of rows, each band holding the sorted, disjoint,
// non-touching spans that all its rows share. Bands are ordered top to bottom and
// never overlap; neighbouring bands with the same spans are one band.
class Region {
 public:
  struct Band {
    int top;
    int bottom;
    uint32_t first;
    uint32_t count;
  };

  void Clear() {
    bands_.clear();
    spans_.clear();
  }
  bool IsEmpty() const { return bands_.empty(); }
  const std::vector<Band>& Bands() const { return bands_; }
  const Span* SpansOf(const Band& b) const { return spans_.data() + b.first; }
  size_t SpanCount() const { return spans_.size(); }

  bool Contains(int x, int y) const;
  Rect Bounds() const;
  bool operator==(const Region& other) const;

  // Adds a band below every band so far; spans sorted and disjoint. Empty span lists
  // are dropped, and a band continuing the last one with the same spans extends it.
  void AppendBand(int top, int bottom, const Span* spans, size_t count);

  static void Combine(const Region& a, const Region& b, RegionOp op, Region& out);

 private:
  std::vector<Band> bands_;
  std::vector<Span> spans_;
};

}  // namespace dorix
