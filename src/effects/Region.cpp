/*
 * Set operations and queries on the band-and-span form of a Region. Combine walks both inputs with
 * ForEachBandPair, joins each run of rows' spans with CombineSpans, and appends the result through
 * AppendBand, which merges equal neighbouring bands so the form stays canonical. Contains and
 * Bounds rely on bands being ordered and spans sorted; operator== relies on that canonical form.
 */
#include "effects/Region.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace dorix {

namespace {

// Any op not matched above is Difference: in a but not in b.
template <RegionOp op>
bool Apply(bool a, bool b) {
  if constexpr (op == RegionOp::Union) return a || b;
  if constexpr (op == RegionOp::Intersect) return a && b;
  if constexpr (op == RegionOp::Xor) return a != b;
  return a && !b;
}

// Walks the edges of both span lists left to right and keeps the stretches where op
// holds; touching results merge because only a change of op's value emits an edge.
template <RegionOp op>
void CombineSpansOf(const Span* a, size_t na, const Span* b, size_t nb, std::vector<Span>& out) {
  out.clear();
  size_t i = 0, j = 0;
  bool inA = false, inB = false, state = false;
  int start = 0;
  // Each edge flips inA or inB, and only a right edge advances the index. For a union of [0,2) and
  // [2,4), both flip at x=2, so the state stays true and one span [0,4) is emitted.
  for (;;) {
    const int nextA = i < na ? (inA ? a[i].right : a[i].left) : INT_MAX;
    const int nextB = j < nb ? (inB ? b[j].right : b[j].left) : INT_MAX;
    const int x = std::min(nextA, nextB);
    // INT_MAX means both lists are used up.
    if (x == INT_MAX) break;
    if (nextA == x) {
      if (inA) ++i;
      inA = !inA;
    }
    if (nextB == x) {
      if (inB) ++j;
      inB = !inB;
    }
    const bool now = Apply<op>(inA, inB);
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
  // Empty bands are dropped, so IsEmpty can test bands_ alone.
  if (count == 0 || bottom <= top) return;
  if (!bands_.empty()) {
    Band& last = bands_.back();
    // Merging equal neighbours keeps one layout per pixel set, which operator== needs.
    if (last.bottom == top && last.count == count && std::equal(spans, spans + count, SpansOf(last))) {
      last.bottom = bottom;
      return;
    }
  }
  bands_.push_back({top, bottom, static_cast<uint32_t>(spans_.size()), static_cast<uint32_t>(count)});
  spans_.insert(spans_.end(), spans, spans + count);
}

bool Region::Contains(int x, int y) const {
  // This finds the first band whose bottom lies below y. That band still holds y only if its top
  // is at or above y.
  auto band =
      std::upper_bound(bands_.begin(), bands_.end(), y, [](int v, const Band& b) { return v < b.bottom; });
  if (band == bands_.end() || band->top > y) return false;
  const Span* s = SpansOf(*band);
  const Span* e = s + band->count;
  // This finds the first span whose right lies past x. That span holds x if it starts at or before
  // x.
  auto span = std::upper_bound(s, e, x, [](int v, const Span& sp) { return v < sp.right; });
  return span != e && span->left <= x;
}

Rect Region::Bounds() const {
  if (bands_.empty()) return {};
  // Bands are ordered, so the top and bottom come from the ends. Spans are sorted, so each band's
  // first and last spans give its extent.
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

void InsertSpan(std::vector<Span>& spans, Span s) {
  // first is the first span reaching s.left, touching included. last is past every span starting
  // at or before s.right. For {[0,2),[5,7)} and s=[2,5), both spans fall between them and merge
  // into [0,7).
  const auto first =
      std::lower_bound(spans.begin(), spans.end(), s.left, [](const Span& t, int x) { return t.right < x; });
  const auto last =
      std::upper_bound(first, spans.end(), s.right, [](int x, const Span& t) { return x < t.left; });
  if (first == last) {
    spans.insert(first, s);
    return;
  }
  first->left = std::min(first->left, s.left);
  first->right = std::max(std::prev(last)->right, s.right);
  spans.erase(std::next(first), last);
}

void CombineSpans(const Span* a, size_t na, const Span* b, size_t nb, RegionOp op, std::vector<Span>& out) {
  // A union with none or a single span, as a band of one shape over many, is the many
  // copied whole with the one put in.
  if (op == RegionOp::Union && std::min(na, nb) <= 1) {
    const bool fewInA = na <= nb;
    // When the smaller list is empty, this copy is the whole result.
    out.assign(fewInA ? b : a, fewInA ? b + nb : a + na);
    if (std::min(na, nb) == 1) InsertSpan(out, fewInA ? a[0] : b[0]);
    return;
  }
  switch (op) {
    case RegionOp::Union:
      return CombineSpansOf<RegionOp::Union>(a, na, b, nb, out);
    case RegionOp::Intersect:
      return CombineSpansOf<RegionOp::Intersect>(a, na, b, nb, out);
    case RegionOp::Xor:
      return CombineSpansOf<RegionOp::Xor>(a, na, b, nb, out);
    case RegionOp::Difference:
      return CombineSpansOf<RegionOp::Difference>(a, na, b, nb, out);
  }
}

void Region::Combine(const Region& a, const Region& b, RegionOp op, Region& out) {
  // Built in place where out is neither input, so that its storage is reused frame
  // after frame.
  Region separate;
  // Clearing out while it is also an input would erase that input before it is read.
  Region& result = &out == &a || &out == &b ? separate : out;
  result.Clear();
  std::vector<Span> spans;
  ForEachBandPair(a, b, [&](int top, int bottom, const Span* sa, size_t na, const Span* sb, size_t nb) {
    CombineSpans(sa, na, sb, nb, op, spans);
    result.AppendBand(top, bottom, spans.data(), spans.size());
  });
  if (&result != &out) out = std::move(result);
}

}  // namespace dorix
