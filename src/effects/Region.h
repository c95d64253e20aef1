#pragma once

#include <algorithm>
#include <climits>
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

  // Calls fn(top, bottom, aSpans, aCount, bSpans, bCount) for every run of rows in which
  // neither region changes its spans, top to bottom, over the rows either one covers
  // (a count of 0 where a region has no band).
  template <typename Fn>
  static void ForEachBandPair(const Region& a, const Region& b, Fn fn);

 private:
  std::vector<Band> bands_;
  std::vector<Span> spans_;
};

// The stretches of one row where op holds for the two sorted span lists, into out.
void CombineSpans(const Span* a, size_t na, const Span* b, size_t nb, RegionOp op, std::vector<Span>& out);

// Unites s (not empty) with a sorted list of spans that neither overlap nor touch, and
// keeps the list so: the spans s reaches merge with it into one.
void InsertSpan(std::vector<Span>& spans, Span s);

template <typename Fn>
void Region::ForEachBandPair(const Region& a, const Region& b, Fn fn) {
  const auto& ab = a.bands_;
  const auto& bb = b.bands_;
  size_t ia = 0, ib = 0;
  int y = INT_MIN;
  for (;;) {
    while (ia < ab.size() && ab[ia].bottom <= y) ++ia;
    while (ib < bb.size() && bb[ib].bottom <= y) ++ib;
    if (ia >= ab.size() && ib >= bb.size()) break;
    const bool aIn = ia < ab.size() && ab[ia].top <= y;
    const bool bIn = ib < bb.size() && bb[ib].top <= y;
    if (!aIn && !bIn) {
      y = std::min(ia < ab.size() ? ab[ia].top : INT_MAX, ib < bb.size() ? bb[ib].top : INT_MAX);
      continue;
    }
    const int aEnd = aIn ? ab[ia].bottom : (ia < ab.size() ? ab[ia].top : INT_MAX);
    const int bEnd = bIn ? bb[ib].bottom : (ib < bb.size() ? bb[ib].top : INT_MAX);
    const int yEnd = std::min(aEnd, bEnd);
    fn(y, yEnd, aIn ? a.SpansOf(ab[ia]) : nullptr, aIn ? size_t{ab[ia].count} : size_t{0},
       bIn ? b.SpansOf(bb[ib]) : nullptr, bIn ? size_t{bb[ib].count} : size_t{0});
    y = yEnd;
  }
}

}  // namespace dorix
