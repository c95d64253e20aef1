#include "effects/RegionBuilder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "effects/IntDivision.h"

namespace dorix {

namespace {

int ClampInt(int64_t v, int lo, int hi) {
  return static_cast<int>(std::clamp<int64_t>(v, lo, hi));
}

// Where an edge crosses the centre lines of the rows it spans: the first pixel whose
// centre lies at or right of the crossing, ceil(x(y + 0.5) - 0.5), stepped from row to
// row as a quotient and a remainder so that only its first row divides.
struct EdgeCrossing {
  int top = 0, bottom = 0;  // rows whose centre lies in [the upper end, the lower end)
  int64_t q = 0, r = 0;     // the numerator over den: q whole, r in [0, den)
  int64_t den = 1, dq = 0, dr = 0;

  EdgeCrossing(Point p, Point e, int firstRow) {
    if (p.y > e.y) std::swap(p, e);
    top = std::max(p.y, firstRow);
    bottom = e.y;
    if (top >= bottom) return;
    const int64_t dy = e.y - p.y;
    den = 2 * dy;
    const int64_t num = (2 * static_cast<int64_t>(top) + 1 - 2 * static_cast<int64_t>(p.y)) * (e.x - p.x) +
                        2 * static_cast<int64_t>(p.x) * dy - dy;
    q = FloorDiv(num, den);
    r = num - q * den;
    const int64_t step = 2 * static_cast<int64_t>(e.x - p.x);
    dq = FloorDiv(step, den);
    dr = step - dq * den;
  }
  bool Spans(int y) const { return y >= top && y < bottom; }
  int64_t X() const { return q + (r > 0 ? 1 : 0); }
  void Next() {
    q += dq;
    r += dr;
    if (r >= den) {
      r -= den;
      ++q;
    }
  }
};

}  // namespace

void RegionBuilder::Reset(const Rect& clip) {
  clip_ = clip;
  pieces_.clear();
  hasPending_ = false;
}

void RegionBuilder::AddRect(const Rect& r) {
  const Rect c = Intersect(r, clip_);
  if (!c.isEmpty()) pieces_.push_back({c.left, c.top, c.right, c.bottom});
}

void RegionBuilder::FlushRow() {
  if (hasPending_) pieces_.push_back(pending_);
  hasPending_ = false;
}

void RegionBuilder::AddRow(int y, int left, int right) {
  left = std::max(left, clip_.left);
  right = std::min(right, clip_.right);
  if (left >= right) {
    FlushRow();
    return;
  }
  if (hasPending_ && pending_.bottom == y && pending_.left == left && pending_.right == right) {
    pending_.bottom = y + 1;
    return;
  }
  FlushRow();
  pending_ = {left, y, right, y + 1};
  hasPending_ = true;
}

void RegionBuilder::AddRoundRect(const Rect& r, int ellipseWidth, int ellipseHeight) {
  if (r.isEmpty()) return;
  const int ew = std::clamp(ellipseWidth, 0, r.width());
  const int eh = std::clamp(ellipseHeight, 0, r.height());
  if (ew < 2 || eh < 2) {
    AddRect(r);
    return;
  }
  const double a = ew / 2.0, b = eh / 2.0;
  const double upperCentre = r.top + b, lowerCentre = r.bottom - b;
  // Rows whose centre lies between the two corner zones run the full width.
  const int fullBottom = static_cast<int>(std::floor(lowerCentre - 0.5)) + 1;
  const int y0 = std::max(r.top, clip_.top), y1 = std::min(r.bottom, clip_.bottom);
  for (int y = y0; y < y1; ++y) {
    const double yc = y + 0.5;
    double dy = 0;
    if (yc < upperCentre) {
      dy = upperCentre - yc;
    } else if (yc > lowerCentre) {
      dy = yc - lowerCentre;
    } else {
      FlushRow();
      const int bottom = std::min(std::max(fullBottom, y + 1), y1);
      AddRect({r.left, y, r.right, bottom});
      y = bottom - 1;
      continue;
    }
    const double t = dy / b;
    const double half = t >= 1 ? 0 : a * std::sqrt(1 - t * t);
    // Pixels whose centre x + 0.5 lies in [left edge, right edge).
    const double leftEdge = r.left + a - half, rightEdge = r.right - a + half;
    AddRow(y, static_cast<int>(std::ceil(leftEdge - 0.5)), static_cast<int>(std::ceil(rightEdge - 0.5)));
  }
  FlushRow();
}

void RegionBuilder::AddTriangle(Point a, Point b, Point c) {
  const int top = std::max(std::min({a.y, b.y, c.y}), clip_.top);
  const int bottom = std::min(std::max({a.y, b.y, c.y}), clip_.bottom);
  EdgeCrossing edges[3] = {{a, b, top}, {b, c, top}, {c, a, top}};
  for (int y = top; y < bottom; ++y) {
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    int n = 0;
    for (EdgeCrossing& edge : edges) {
      if (!edge.Spans(y)) continue;
      const int64_t x = edge.X();
      lo = std::min(lo, x);
      hi = std::max(hi, x);
      ++n;
      edge.Next();
    }
    if (n < 2) {
      FlushRow();
      continue;
    }
    AddRow(y, ClampInt(lo, INT_MIN / 2, INT_MAX / 2), ClampInt(hi, INT_MIN / 2, INT_MAX / 2));
  }
  FlushRow();
}

void RegionBuilder::Build(Region& out) {
  FlushRow();
  out.Clear();
  if (pieces_.empty()) return;

  // Counting sort by top row: linear, and the pieces' rows are bounded by the clip.
  const int rows = clip_.height();
  rowStart_.assign(static_cast<size_t>(rows) + 1, 0);
  for (const Piece& p : pieces_) ++rowStart_[p.top - clip_.top + 1];
  for (int i = 0; i < rows; ++i) rowStart_[i + 1] += rowStart_[i];
  sorted_.resize(pieces_.size());
  for (const Piece& p : pieces_) sorted_[rowStart_[p.top - clip_.top]++] = p;
  pieces_.clear();

  // The band's spans are worked out from the active pieces only after a piece left;
  // pieces that join are put into the spans already there, as shapes that all reach
  // the bottom (columns of a wave) join one at a time over many bands.
  active_.clear();
  spans_.clear();
  bool spansKnown = true;
  int firstBottom = INT_MAX;  // the earliest bottom of an active piece
  size_t next = 0;
  int y = sorted_[0].top;
  while (next < sorted_.size() || !active_.empty()) {
    if (active_.empty() && sorted_[next].top > y) y = sorted_[next].top;
    // Pieces starting on this row join the active list, which stays sorted by left.
    incoming_.clear();
    while (next < sorted_.size() && sorted_[next].top == y) {
      const Piece& p = sorted_[next++];
      incoming_.push_back({p.left, p.right, p.bottom});
      firstBottom = std::min(firstBottom, p.bottom);
      if (spansKnown) InsertSpan(spans_, {p.left, p.right});
    }
    auto byLeft = [](const Active& l, const Active& r) { return l.left < r.left; };
    if (incoming_.size() == 1) {
      active_.insert(std::upper_bound(active_.begin(), active_.end(), incoming_[0], byLeft), incoming_[0]);
    } else if (!incoming_.empty()) {
      std::sort(incoming_.begin(), incoming_.end(), byLeft);
      merged_.resize(active_.size() + incoming_.size());
      std::merge(active_.begin(), active_.end(), incoming_.begin(), incoming_.end(), merged_.begin(), byLeft);
      active_.swap(merged_);
    }
    if (!spansKnown) {
      // Whether a piece starts a span of its own or joins the one before follows the
      // shapes, often at random; written without branches, so none is mispredicted.
      spans_.resize(active_.size());
      size_t n = 0;
      Span current{active_[0].left, active_[0].right};
      for (const Active& a : active_) {
        const bool apart = a.left > current.right;
        spans_[n] = current;
        n += apart ? 1 : 0;
        current.left = apart ? a.left : current.left;
        current.right = apart ? a.right : std::max(current.right, a.right);
      }
      spans_[n++] = current;
      spans_.resize(n);
      spansKnown = true;
    }
    // The band lasts until a piece ends or the next one starts.
    const int yEnd = std::min(next < sorted_.size() ? sorted_[next].top : INT_MAX, firstBottom);
    out.AppendBand(y, yEnd, spans_.data(), spans_.size());
    y = yEnd;
    if (firstBottom <= y) {
      std::erase_if(active_, [y](const Active& a) { return a.bottom <= y; });
      firstBottom = INT_MAX;
      for (const Active& a : active_) firstBottom = std::min(firstBottom, a.bottom);
      spans_.clear();
      spansKnown = active_.empty();
    }
  }
}

}  // namespace dorix
