#include "effects/RegionStyles.h"

#include <algorithm>

#include "base/Geometry.h"

namespace dorix {

namespace {

// A family of shapes that all move the same way: horizontally (their extents run
// along x, their bands are rows) or vertically (along y, in columns). Each builder
// below is written once for the horizontal family, as from (along) and side (across).
struct Family {
  RegionBuilder& builder;
  bool vertical;
  int along;   // the picture's size in the direction of movement
  int across;  // and across it

  void Add(int from, int side0, int to, int side1) const {
    builder.AddRect(vertical ? Rect{side0, from, side1, to} : Rect{from, side0, to, side1});
  }
};

Family Horizontal(RegionBuilder& b, const FrameExtents& e) {
  return {b, false, e.W, e.H};
}
Family Vertical(RegionBuilder& b, const FrameExtents& e) {
  return {b, true, e.H, e.W};
}

// Blinds: 5-pixel bands at a pitch of 10. With A up to the size the even bands grow;
// past it they are full and the odd bands grow. A band edge within snap of the far
// side jumps there, so the last frames do not leave slivers. Kind 1 grows from the
// far edge (right or bottom), 2 from the near one, 4 near then far, 5 far then near,
// 3 alternate bands from opposite sides at once.
void Strips(const Family& f, int A, int kind, int snap) {
  if (kind == 0) return;
  const int W = f.along, H = f.across;
  for (int i = A > W ? 5 : 0; i < H + 5; i += 10) {
    if (A <= W) {
      const int a = A + snap > W ? W : A;
      if (kind == 1 || kind == 5) f.Add(W - a, i, W, i + 5);
      if (kind == 2 || kind == 4) f.Add(0, i, a, i + 5);
      if (kind == 3) {
        f.Add(W - a, i, W, i + 5);
        f.Add(0, i + 5, a, i + 10);
      }
    } else {
      f.Add(0, i - 5, W, i);
      if (kind == 1 || kind == 4) f.Add(2 * W - A, i, W, i + 5);
      if (kind == 2 || kind == 5) f.Add(0, i, A - W, i + 5);
    }
  }
}

// Random waves: bands whose edge jitters by up to a seventh of the picture while the
// wave is under way. Kind 1 from the far edge, 2 from the near one, 3 from the
// middle outward, 4 from both edges inward.
void Wave(const Family& f, int A, int kind, Random& random) {
  if (kind == 0) return;
  const int W = f.along, H = f.across;
  const int c = A < W ? W / 7 : 0;
  for (int top = 0; top < H; top += 5) {
    const int bottom = top + H % 5 + 5;
    const int r1 = random(c), r2 = random(c);
    switch (kind) {
      case 1:
        f.Add(W - A + r1 - r2, top, W, bottom);
        break;
      case 2:
        f.Add(0, top, A + r1 - r2, bottom);
        break;
      case 3: {
        const int r3 = random(c), r4 = random(c);
        f.Add((W - A + r1 - r2) / 2, top, W / 2, bottom);
        f.Add(W / 2, top, (A + W + r3 - r4) / 2, bottom);
        break;
      }
      case 4: {
        const int r3 = random(c), r4 = random(c);
        f.Add(W - (A + r1 - r2) / 2, top, W, bottom);
        f.Add(0, top, (A + r3 - r4) / 2, bottom);
        break;
      }
      default:
        break;
    }
  }
}

// Swarm: a solid front with loose blocks scattered ahead of it, denser near the front.
// Kind 1 moves from the far edge, kind 2 from the near one.
void Swarm(const Family& f, int A, int kind, Random& random) {
  if (kind != 1 && kind != 2) return;
  const int W = f.along, H = f.across;
  const int spread = A < W ? W / 10 : 0;
  const int size = std::max(spread / 20, 2);
  const int dense = (3 * spread / size) / 4;
  for (int row = 0; row < H; row += size / 2) {
    if (kind == 1) {
      f.Add(W - A, row, W, row + size);
    } else {
      f.Add(0, row, A, row + size);
    }
    for (int i = spread / size; i >= 1; --i) {
      const int t = i <= dense ? 1 : 0;
      if (random(i) > t) continue;
      if (kind == 1) {
        f.Add(W - A - size * i, row, W - A - size * i + size, row + size);
      } else {
        f.Add(A + size * i - size, row, A + size * i, row + size);
      }
    }
  }
}

// Dissolve: squares of twice the grid pitch around the grid points drawn this frame.
void Dissolve(RegionBuilder& b, const FrameExtents& e, Random& random) {
  const int d = std::max(e.p / 10 + std::min(e.W, e.H) / 50, 1);
  for (int x = 0; x < e.W; x += d) {
    for (int y = 0; y < e.H; y += d) {
      if (random(100) < e.p) b.AddRect({x - d, y - d, x + d, y + d});
    }
  }
}

void Triangles(RegionBuilder& b, int style, const FrameExtents& e) {
  const int W = e.W, H = e.H, X = e.X, Y = e.Y;
  switch (style) {
    case 110:
      b.AddTriangle({0, 0}, {2 * X, 0}, {0, 2 * Y});
      break;
    case 111:
      b.AddTriangle({W, 0}, {W - 2 * X, 0}, {W, 2 * Y});
      break;
    case 112:
      b.AddTriangle({0, H}, {2 * X, H}, {0, H - 2 * Y});
      break;
    case 113:
      b.AddTriangle({W, H}, {W - 2 * X, H}, {W, H - 2 * Y});
      break;
    case 114:
      b.AddTriangle({0, H}, {0, 0}, {X, H});
      b.AddTriangle({W, H}, {W, 0}, {W - X, 0});
      break;
    case 115:
      b.AddTriangle({W, 0}, {0, 0}, {W, Y});
      b.AddTriangle({W, H}, {0, H}, {0, H - Y});
      break;
    case 116: {
      const Point c{W / 2, H / 2};
      b.AddTriangle(c, {0, H - Y}, {0, H});
      b.AddTriangle({0, 0}, {X, 0}, c);
      b.AddTriangle({W - X, H}, c, {W, H});
      b.AddTriangle(c, {W, 0}, {W, Y});
      break;
    }
    case 117: {
      const int size = X / 5;
      const int yg = MulDiv(size, H, W);
      for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
          const int x0 = W * c / 10, y0 = H * r / 10;
          b.AddTriangle({x0, y0}, {x0 + size, y0}, {x0, y0 + yg});
        }
      }
      break;
    }
    default:
      break;
  }
}

struct Pair {
  int first, second;
};

}  // namespace

void RegionStyleBuilder::Build(int style, const FrameExtents& e, Random& random, Region& out) {
  const int W = e.W, H = e.H, X = e.X, Y = e.Y, J = e.J;
  const Rect picture{0, 0, W, H};
  first_.Reset(picture);
  second_.Reset(picture);
  bool twoParts = false;

  if (style == 58 || style == 59 || style == 69 || style == 70 || (style >= 80 && style <= 85)) {
    switch (style) {
      case 58:
        first_.AddRoundRect({-2 * W, -5, 2 * X, H + 5}, 2 * W, 2 * W);
        break;
      case 59:
        first_.AddRoundRect({W - 2 * X, -5, 3 * W, H + 5}, 2 * W, 2 * W);
        break;
      case 69:
        first_.AddRoundRect({-5, -2 * H, W + 5, 2 * Y}, 2 * H, 2 * H);
        break;
      case 70:
        first_.AddRoundRect({-5, H - 2 * Y, W + 5, 3 * H}, 2 * H, 2 * H);
        break;
      case 80:
        first_.AddRoundRect({-2 * W, -2 * H, 2 * X, 2 * Y}, 2 * W, 2 * H);
        break;
      case 81:
        first_.AddRoundRect({W - 2 * X, -2 * H, 3 * W, 2 * Y}, 2 * W, 2 * H);
        break;
      case 82:
        first_.AddRoundRect({-2 * W, H - 2 * Y, 2 * X, 3 * H}, 2 * W, 2 * H);
        break;
      case 83:
        first_.AddRoundRect({W - 2 * X, H - 2 * Y, 3 * W, 3 * H}, 2 * H, 2 * H);
        break;
      case 84:
        first_.AddRoundRect({W / 2 - X, H / 2 - Y, W / 2 + X, H / 2 + Y}, X * 9 / 5, Y * 9 / 5);
        break;
      case 85:
        first_.AddRoundRect({X - W / 2, Y - H / 2, 3 * W / 2 - X, 3 * H / 2 - Y}, (W - X) * 9 / 5,
                            (H - Y) * 9 / 5);
        second_.AddRect(picture);
        break;
    }
    first_.Build(firstPart_);
    if (style == 85) {
      second_.Build(secondPart_);
      Region::Combine(secondPart_, firstPart_, RegionOp::Xor, out);
    } else {
      std::swap(out, firstPart_);
    }
    return;
  }

  static constexpr Pair kBoxLines[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {4, 4}, {4, 5}, {5, 4}, {5, 5}};
  static constexpr Pair kWaves[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 3},
                                    {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 4}};
  static constexpr int kBlinds[] = {1, 2, 4, 5};

  if (style >= 60 && style <= 63) {
    Strips(Horizontal(first_, e), 2 * X, kBlinds[style - 60], J);
  } else if (style == 64) {
    Strips(Horizontal(first_, e), X, 3, 0);
  } else if (style >= 71 && style <= 74) {
    Strips(Vertical(second_, e), 2 * Y, kBlinds[style - 71], J);
    twoParts = true;
  } else if (style == 75) {
    Strips(Vertical(second_, e), Y, 3, 0);
    twoParts = true;
  } else if (style >= 86 && style <= 93) {
    Strips(Horizontal(first_, e), 2 * X, kBoxLines[style - 86].first, J);
    Strips(Vertical(second_, e), 2 * Y, kBoxLines[style - 86].second, J);
    twoParts = true;
  } else if (style == 94 || style == 95) {
    Strips(Horizontal(first_, e), X, style == 94 ? 1 : 2, J);
    Strips(Vertical(second_, e), Y, 3, J);
    twoParts = true;
  } else if (style == 96 || style == 97) {
    Strips(Horizontal(first_, e), X, 3, J);
    Strips(Vertical(second_, e), Y, style == 96 ? 1 : 2, J);
    twoParts = true;
  } else if (style == 98) {
    Strips(Horizontal(first_, e), X, 3, 0);
    Strips(Vertical(second_, e), Y, 3, 0);
    twoParts = true;
  } else if (style == 99) {
    // Both blinds from the right and bottom, cut by both from the left and top; the
    // rows and the columns swept apart, as elsewhere.
    auto blinds = [&](int kind, Region& both) {
      Strips(Horizontal(first_, e), 2 * X, kind, J);
      Strips(Vertical(second_, e), 2 * Y, kind, J);
      UniteParts(both);
    };
    blinds(1, farSide_);
    blinds(2, nearSide_);
    Region::Combine(farSide_, nearSide_, RegionOp::Intersect, out);
    return;
  } else if (style >= 65 && style <= 68) {
    Wave(Horizontal(first_, e), X, style - 64, random);
  } else if (style >= 76 && style <= 79) {
    Wave(Vertical(second_, e), Y, style - 75, random);
    twoParts = true;
  } else if (style >= 100 && style <= 109) {
    Wave(Horizontal(first_, e), X, kWaves[style - 100].first, random);
    Wave(Vertical(second_, e), Y, kWaves[style - 100].second, random);
    twoParts = true;
  } else if (style >= 110 && style <= 117) {
    Triangles(first_, style, e);
  } else if (style == 123 || style == 124) {
    Swarm(Horizontal(first_, e), X, style - 122, random);
  } else if (style == 125 || style == 126) {
    Swarm(Vertical(second_, e), Y, style - 124, random);
    twoParts = true;
  } else if (style == 127) {
    Dissolve(first_, e, random);
  }

  if (!twoParts) {
    first_.Build(firstPart_);
    std::swap(out, firstPart_);
    return;
  }
  UniteParts(out);
}

void RegionStyleBuilder::UniteParts(Region& out) {
  first_.Build(firstPart_);
  second_.Build(secondPart_);
  Region::Combine(firstPart_, secondPart_, RegionOp::Union, out);
}

}  // namespace dorix
