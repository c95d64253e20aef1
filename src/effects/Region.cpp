#include "effects/Region.h"

#include <algorithm>
#include <climits>

namespace dorix {

namespace {

bool Apply(RegionOp op, bool a, bool b) {
  switch (op) {
    case RegionOp::Union:
      return a || b;
    case RegionOp::Intersect:
      return a && b;
    case RegionOp::Xor:
      return a != b;
    case RegionOp::Difference:
      return a && !b;
  }
  return false;
}

// Walks the edges of both span lists left to right and keeps the stretches where op
// holds; touching results merge because only a change of op's value emits an edge.
void CombineSpans(const Span* a, size_t na, const Span* b, size_t nb, RegionOp op, std::vector<Span>& out) {
  out.clear();
  size_t i = 0, j = 0;
  bool inA = false, inB = false, state = false;
  int start = 0;
  for (;;) {
    const int nextA = i < na ? (inA ? a[i].right : a[i].left) : INT_MAX;
    const int nextB = j < nb ? (inB ? b[j].right : b[j].left) : INT_MAX;
    const int x = std::min(nextA, nextB);
    if (x == INT_MAX) break;
    if (nextA == x) {
      if (inA) ++i;
      inA = !inA;
    }
    if (nextB == x) {
      if (inB) ++j;
      inB = !inB;
    }
    const bool now = Apply(op, inA, inB);
    if (now != state) {
      if (now) {
        start = x;
      } else {
        out.push_back({start, x});
      }
      state = now;
    }
  }
}

}  // namespace

void Region::AppendBand(int top, int bottom, const Span* spans, size_t count) {
  if (count == 0 || bottom <= top) return;
  if (!bands_.empty()) {
    Band& last = bands_.back();
    if (last.bottom == top && last.count == count && std::equal(spans, spans + count, SpansOf(last))) {
      last.bottom = bottom;
      return;
    }
  }
  bands_.push_back({top, bottom, static_cast<uint32_t>(spans_.size()), static_cast<uint32_t>(count)});
  spans_.insert(spans_.end(), spans, spans + count);
}

bool Region::Contains(int x, int y) const {
  auto band =
      std::upper_bound(bands_.begin(), bands_.end(), y, [](int v, const Band& b) { return v < b.bottom; });
  if (band == bands_.end() || band->top > y) return false;
  const Span* s = SpansOf(*band);
  const Span* e = s + band->count;
  auto span = std::upper_bound(s, e, x, [](int v, const Span& sp) { return v < sp.right; });
  return span != e && span->left <= x;
}

Rect Region::Bounds() const {
  if (bands_.empty()) return {};
  Rect r{INT_MAX, bands_.front().top, INT_MIN, bands_.back().bottom};
  for (const Band& b : bands_) {
    r.left = std::min(r.left, SpansOf(b)[0].left);
    r.right = std::max(r.right, SpansOf(b)[b.count - 1].right);
  }
  return r;
}

bool Region::operator==(const Region& other) const {
  if (bands_.size() != other.bands_.size()) return false;
  for (size_t i = 0; i < bands_.size(); ++i) {
    const Band& x = bands_[i];
    const Band& y = other.bands_[i];
    if (x.top != y.top || x.bottom != y.bottom || x.count != y.count) return false;
    if (!std::equal(SpansOf(x), SpansOf(x) + x.count, other.SpansOf(y))) return false;
  }
  return true;
}

void Region::Combine(const Region& a, const Region& b, RegionOp op, Region& out) {
  Region result;
  std::vector<Span> spans;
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
    CombineSpans(aIn ? a.SpansOf(ab[ia]) : nullptr, aIn ? ab[ia].count : 0, bIn ? b.SpansOf(bb[ib]) : nullptr,
                 bIn ? bb[ib].count : 0, op, spans);
    result.AppendBand(y, yEnd, spans.data(), spans.size());
    y = yEnd;
  }
  out = std::move(result);
}

}  // namespace dorix
