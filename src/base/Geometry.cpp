/*
 * Rectangle intersection and union, plus an integer multiply-divide that rounds, all on plain
 * values with no shared state.
 */
#include "base/Geometry.h"

#include <algorithm>

namespace dorix {

Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.isEmpty()) return {};
  return r;
}

Rect Union(const Rect& a, const Rect& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t num = static_cast<int64_t>(a) * b;
  const int64_t den = c;
  const bool negative = (num < 0) != (den < 0);
  const uint64_t n = num < 0 ? static_cast<uint64_t>(-num) : static_cast<uint64_t>(num);
  const uint64_t d = den < 0 ? static_cast<uint64_t>(-den) : static_cast<uint64_t>(den);
  // Rounds magnitudes half up, then reapplies the sign: MulDiv(3, 1, 2) has n=3, d=2, q=(3+1)/2=2,
  // and MulDiv(-3, 1, 2) gives -2.
  const uint64_t q = (n + d / 2) / d;
  // The negative side allows one more, 2^31, so that INT_MIN still fits.
  if (q > 0x7fffffffULL + (negative ? 1 : 0)) return -1;
  return negative ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

}  // namespace dorix
