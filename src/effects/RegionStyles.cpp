#include "effects/RegionStyles.h"

#include <algorithm>

#include "base/Geometry.h"

namespace dorix {

namespace {

// Blinds: 5-pixel bands at a pitch of 10. With A up to W the even bands grow; past W
// they are full and the odd bands grow. A band edge within snap of the far side
// jumps there, so the last frames do not leave slivers.
void StripsH(RegionBuilder& b, const FrameExtents& e, int A, int kind, int snap) {
  if (kind == 0) return;
  const int W = e.W, H = e.H;
  for (int i = A > W ? 5 : 0; i < H + 5; i += 10) {
    if (A <= W) {
      const int a = A + snap > W ? W : A;
      if (kind == 1 || kind == 5) b.AddRect({W - a, i, W, i + 5});
      if (kind == 2 || kind == 4) b.AddRect({0, i, a, i + 5});
      if (kind == 3) {
        b.AddRect({W - a, i, W, i + 5});
        b.AddRect({0, i + 5, a, i + 10});
      }
    } else {
      b.AddRect({0, i - 5, W, i});
      if (kind == 1 || kind == 4) b.AddRect({2 * W - A, i, W, i + 5});
      if (kind == 2 || kind == 5) b.AddRect({0, i, A - W, i + 5});
    }
  }
}

void StripsV(RegionBuilder& b, const FrameExtents& e, int B, int type, int snap) {
  if (type == 0) return;
  const int W = e.W, H = e.H;
  for (int j = B > H ? 5 : 0; j < W + 5; j += 10) {
    if (B <= H) {
      const int bb = B + snap > H ? H : B;
      if (type == 1 || type == 5) b.AddRect({j, H - bb, j + 5, H});
      if (type == 2 || type == 4) b.AddRect({j, 0, j + 5, bb});
      if (type == 3) {
        b.AddRect({j, H - bb, j + 5, H});
        b.AddRect({j + 5, 0, j + 10, bb});
      }
    } else {
      b.AddRect({j - 5, 0, j, H});
      if (type == 1 || type == 4) b.AddRect({j, 2 * H - B, j + 5, H});
      if (type == 2 || type == 5) b.AddRect({j, 0, j + 5, B - H});
    }
  }
}

// Random waves: bands whose edge jitters by up to a seventh of the picture while the
// wave is under way.
void WaveH(RegionBuilder& b, const FrameExtents& e, int A, int kind, Random& random) {
  if (kind == 0) return;
  const int W = e.W, H = e.H;
  const int c = A < W ? W / 7 : 0;
  for (int top = 0; top < H; top += 5) {
    const int bottom = top + H % 5 + 5;
    const int r1 = random(c), r2 = random(c);
    switch (kind) {
      case 1:
        b.AddRect({W - A + r1 - r2, top, W, bottom});
        break;
      case 2:
        b.AddRect({0, top, A + r1 - r2, bottom});
        break;
      case 3: {
        const int r3 = random(c), r4 = random(c);
        b.AddRect({(W - A + r1 - r2) / 2, top, W / 2, bottom});
        b.AddRect({W / 2, top, (A + W + r3 - r4) / 2, bottom});
        break;
      }
      case 4: {
        const int r3 = random(c), r4 = random(c);
        b.AddRect({W - (A + r1 - r2) / 2, top, W, bottom});
        b.AddRect({0, top, (A + r3 - r4) / 2, bottom});
        break;
      }
      default:
        break;
    }
  }
}

void WaveV(RegionBuilder& b, const FrameExtents& e, int B, int type, Random& random) {
  if (type == 0) return;
  const int W = e.W, H = e.H;
  const int c = B < H ? H / 7 : 0;
  for (int left = 0; left < W; left += 5) {
    const int right = left + W % 5 + 5;
    const int r1 = random(c), r2 = random(c);
    switch (type) {
      case 1:
        b.AddRect({left, H - B + r1 - r2, right, H});
        break;
      case 2:
        b.AddRect({left, 0, right, B + r1 - r2});
        break;
      case 3: {
        const int r3 = random(c), r4 = random(c);
        b.AddRect({left, (H - B + r1 - r2) / 2, right, H / 2});
        b.AddRect({left, H / 2, right, (B + H + r3 - r4) / 2});
        break;
      }
      case 4: {
        const int r3 = random(c), r4 = random(c);
        b.AddRect({left, H - (B + r1 - r2) / 2, right, H});
        b.AddRect({left, 0, right, (B + r3 - r4) / 2});
        break;
      }
      default:
        break;
    }
  }
}

// Swarm: a solid front with loose blocks scattered ahead of it, denser near the front.
// kind 1 moves left from the right edge, kind 2 right from the left edge.
void SwarmH(RegionBuilder& b, const FrameExtents& e, int A, int kind, Random& random) {
  if (kind != 1 && kind != 2) return;
  const int W = e.W, H = e.H;
  const int spread = A < W ? W / 10 : 0;
  const int f = std::max(spread / 20, 2);
  const int dense = (3 * spread / f) / 4;
  for (int row = 0; row < H; row += f / 2) {
    if (kind == 1) {
      b.AddRect({W - A, row, W, row + f});
    } else {
      b.AddRect({0, row, A, row + f});
    }
    for (int i = spread / f; i >= 1; --i) {
      const int t = i <= dense ? 1 : 0;
      if (random(i) > t) continue;
      if (kind == 1) {
        b.AddRect({W - A - f * i, row, W - A - f * i + f, row + f});
      } else {
        b.AddRect({A + f * i - f, row, A + f * i, row + f});
      }
    }
  }
}

void SwarmV(RegionBuilder& b, const FrameExtents& e, int B, int type, Random& random) {
  if (type != 1 && type != 2) return;
  const int W = e.W, H = e.H;
  const int spread = B < H ? H / 10 : 0;
  const int f = std::max(spread / 20, 2);
  const int dense = (3 * spread / f) / 4;
  for (int col = 0; col < W; col += f / 2) {
    if (type == 1) {
      b.AddRect({col, H - B, col + f, H});
    } else {
      b.AddRect({col, 0, col + f, B});
    }
    for (int i = spread / f; i >= 1; --i) {
      const int t = i <= dense ? 1 : 0;
      if (random(i) > t) continue;
      if (type == 1) {
        b.AddRect({col, H - B - f * i, col + f, H - B - f * i + f});
      } else {
        b.AddRect({col, B + f * i - f, col + f, B + f * i});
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
  horizontal_.Reset(picture);
  vertical_.Reset(picture);
  bool twoParts = false;

  if (style == 58 || style == 59 || style == 69 || style == 70 || (style >= 80 && style <= 85)) {
    switch (style) {
      case 58:
        horizontal_.AddRoundRect({-2 * W, -5, 2 * X, H + 5}, 2 * W, 2 * W);
        break;
      case 59:
        horizontal_.AddRoundRect({W - 2 * X, -5, 3 * W, H + 5}, 2 * W, 2 * W);
        break;
      case 69:
        horizontal_.AddRoundRect({-5, -2 * H, W + 5, 2 * Y}, 2 * H, 2 * H);
        break;
      case 70:
        horizontal_.AddRoundRect({-5, H - 2 * Y, W + 5, 3 * H}, 2 * H, 2 * H);
        break;
      case 80:
        horizontal_.AddRoundRect({-2 * W, -2 * H, 2 * X, 2 * Y}, 2 * W, 2 * H);
        break;
      case 81:
        horizontal_.AddRoundRect({W - 2 * X, -2 * H, 3 * W, 2 * Y}, 2 * W, 2 * H);
        break;
      case 82:
        horizontal_.AddRoundRect({-2 * W, H - 2 * Y, 2 * X, 3 * H}, 2 * W, 2 * H);
        break;
      case 83:
        horizontal_.AddRoundRect({W - 2 * X, H - 2 * Y, 3 * W, 3 * H}, 2 * H, 2 * H);
        break;
      case 84:
        horizontal_.AddRoundRect({W / 2 - X, H / 2 - Y, W / 2 + X, H / 2 + Y}, X * 9 / 5, Y * 9 / 5);
        break;
      case 85:
        horizontal_.AddRoundRect({X - W / 2, Y - H / 2, 3 * W / 2 - X, 3 * H / 2 - Y}, (W - X) * 9 / 5,
                                 (H - Y) * 9 / 5);
        vertical_.AddRect(picture);
        break;
    }
    horizontal_.Build(partH_);
    if (style == 85) {
      vertical_.Build(partV_);
      Region::Combine(partV_, partH_, RegionOp::Xor, out);
    } else {
      std::swap(out, partH_);
    }
    return;
  }

  static constexpr Pair kBoxLines[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {4, 4}, {4, 5}, {5, 4}, {5, 5}};
  static constexpr Pair kWaves[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 3},
                                    {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 4}};
  static constexpr int kBlinds[] = {1, 2, 4, 5};

  if (style >= 60 && style <= 63) {
    StripsH(horizontal_, e, 2 * X, kBlinds[style - 60], J);
  } else if (style == 64) {
    StripsH(horizontal_, e, X, 3, 0);
  } else if (style >= 71 && style <= 74) {
    StripsV(vertical_, e, 2 * Y, kBlinds[style - 71], J);
    twoParts = true;
  } else if (style == 75) {
    StripsV(vertical_, e, Y, 3, 0);
    twoParts = true;
  } else if (style >= 86 && style <= 93) {
    StripsH(horizontal_, e, 2 * X, kBoxLines[style - 86].first, J);
    StripsV(vertical_, e, 2 * Y, kBoxLines[style - 86].second, J);
    twoParts = true;
  } else if (style == 94 || style == 95) {
    StripsH(horizontal_, e, X, style == 94 ? 1 : 2, J);
    StripsV(vertical_, e, Y, 3, J);
    twoParts = true;
  } else if (style == 96 || style == 97) {
    StripsH(horizontal_, e, X, 3, J);
    StripsV(vertical_, e, Y, style == 96 ? 1 : 2, J);
    twoParts = true;
  } else if (style == 98) {
    StripsH(horizontal_, e, X, 3, 0);
    StripsV(vertical_, e, Y, 3, 0);
    twoParts = true;
  } else if (style == 99) {
    // Both blinds from the right and bottom, cut by both from the left and top.
    StripsH(horizontal_, e, 2 * X, 1, J);
    StripsV(horizontal_, e, 2 * Y, 1, J);
    StripsH(vertical_, e, 2 * X, 2, J);
    StripsV(vertical_, e, 2 * Y, 2, J);
    horizontal_.Build(partH_);
    vertical_.Build(partV_);
    Region::Combine(partH_, partV_, RegionOp::Intersect, out);
    return;
  } else if (style >= 65 && style <= 68) {
    WaveH(horizontal_, e, X, style - 64, random);
  } else if (style >= 76 && style <= 79) {
    WaveV(vertical_, e, Y, style - 75, random);
    twoParts = true;
  } else if (style >= 100 && style <= 109) {
    WaveH(horizontal_, e, X, kWaves[style - 100].first, random);
    WaveV(vertical_, e, Y, kWaves[style - 100].second, random);
    twoParts = true;
  } else if (style >= 110 && style <= 117) {
    Triangles(horizontal_, style, e);
  } else if (style == 123 || style == 124) {
    SwarmH(horizontal_, e, X, style - 122, random);
  } else if (style == 125 || style == 126) {
    SwarmV(vertical_, e, Y, style - 124, random);
    twoParts = true;
  } else if (style == 127) {
    Dissolve(horizontal_, e, random);
  }

  horizontal_.Build(partH_);
  if (!twoParts) {
    std::swap(out, partH_);
    return;
  }
  vertical_.Build(partV_);
  Region::Combine(partH_, partV_, RegionOp::Union, out);
}

}  // namespace dorix
