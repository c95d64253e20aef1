#pragma once

#include <cstdint>

namespace dorix {

// Right and bottom are exclusive, as in the window system the show was designed for.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
  constexpr bool isEmpty() const { return right <= left || bottom <= top; }
  constexpr Rect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  constexpr bool operator==(const Rect&) const = default;
};

Rect Intersect(const Rect& a, const Rect& b);
// The smallest rectangle holding both; an empty one adds nothing.
Rect Union(const Rect& a, const Rect& b);

// a * b / c with a 64-bit intermediate, rounded to nearest (halves away from zero);
// -1 when c is 0, like the system call it replaces.
int MulDiv(int a, int b, int c);

}  // namespace dorix
