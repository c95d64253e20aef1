#include "effects/RectStyles.h"

namespace dorix {

namespace {

// The source of a mirrored fold is clipped to the picture; the destination edges
// swap as (far + 1, near - 1), which makes the copy run backwards.
PictureCopy Fold(const Rect& d, const Rect& s, bool horizontal, int W, int H) {
  PictureCopy c;
  c.S = Intersect(s, {0, 0, W, H});
  c.D = horizontal ? Rect{d.right + 1, d.top, d.left - 1, d.bottom}
                   : Rect{d.left, d.bottom + 1, d.right, d.top - 1};
  return c;
}

// How far a fold reaches beyond the edge at extent x of size: half the uncovered
// part near either end, a tenth of the picture in between.
int FoldWidth(int x, int size) {
  if (x < size / 5) return x / 2;
  if (size < x + size / 5) return (size - x) / 2;
  return size / 10;
}

}  // namespace

RectStylePlan PlanRectStyle(int style, const FrameExtents& e) {
  // The measures every style below is drawn from, in the catalogue's own letters so
  // each case reads as the style table states it:
  //   W, H    the picture's width and height
  //   X, Y    the extents at this frame, growing together from 0 to W and H
  //   K       W - X: the width still to cover, the left edge of a band X wide at the right
  //   M, N    (W - X) / 2 and (W + X) / 2: left and right of a band X wide in the middle
  //   Hm, Hn  (H - Y) / 2 and (H + Y) / 2: top and bottom of a band Y high in the middle
  //   V, Hh   X / 2 and Y / 2: half the extents, for styles that grow from both sides
  //   O, P    W / 2 and H / 2: the picture's centre
  const int W = e.W, H = e.H, X = e.X, Y = e.Y;
  const int K = W - X, M = (W - X) / 2, N = (W + X) / 2;
  const int Hm = (H - Y) / 2, Hn = (H + Y) / 2;
  const int V = X / 2, Hh = Y / 2, O = W / 2, P = H / 2;
  const Rect whole{0, 0, W, H};

  RectStylePlan plan;
  Rect& D = plan.final.D;
  Rect& S = plan.final.S;
  D = S = whole;
  auto extra = [&](const Rect& d, const Rect& s) { plan.extra[plan.extraCount++] = {d, s}; };
  auto same = [&](const Rect& r) { extra(r, r); };

  switch (style) {
    case 1:
      D.left = K;
      break;
    case 2:
      D.right = X;
      break;
    case 3:
      D.left = K, D.right = 2 * W - X;
      break;
    case 4:
      D.left = X - W, D.right = X;
      break;
    case 5:
      D.right = X, S.right = X;
      break;
    case 6:
      D.left = K, S.left = K;
      break;
    case 7:
      D.right = 2 * W - X, S.right = X;
      break;
    case 8:
      D.left = X - W, S.left = K;
      break;
    case 9:
      D.left = X - W, D.right = 2 * W - X, S.left = M, S.right = N;
      break;
    case 10:
      D.left = M, D.right = N;
      break;
    case 11:
      D.left = S.left = M, D.right = S.right = N;
      break;
    case 12:
      same({0, 0, V + 1, H});
      D = S = {W - V - 1, 0, W, H};
      break;
    case 13:
      extra({0, 0, V + 1, H}, {0, 0, O + 1, H});
      D = {W - V - 1, 0, W, H};
      S = {O, 0, W, H};
      break;
    case 14: {
      const int E = X + FoldWidth(X, W);
      plan.extra[plan.extraCount++] = Fold({X, 0, E, H}, {E, 0, 2 * E - X, H}, true, W, H);
      D.right = S.right = X;
      break;
    }
    case 15: {
      const int G = K - FoldWidth(X, W);
      plan.extra[plan.extraCount++] = Fold({G, 0, K, H}, {2 * G - K, 0, G, H}, true, W, H);
      D.left = S.left = K;
      break;
    }
    case 16:
      same({0, 0, X, H});
      D.left = X;
      S = {X, 0, X + W / 20, H};
      break;
    case 17:
      same({K, 0, W, H});
      D.right = K;
      S = {K - W / 20, 0, K, H};
      break;
    case 18:
      D.top = H - Y;
      break;
    case 19:
      D.bottom = Y;
      break;
    case 20:
      D.top = H - Y, D.bottom = 2 * H - Y;
      break;
    case 21:
      D.top = Y - H, D.bottom = Y;
      break;
    case 22:
      D.bottom = S.bottom = Y;
      break;
    case 23:
      D.top = S.top = H - Y;
      break;
    case 24:
      D.bottom = 2 * H - Y, S.bottom = Y;
      break;
    case 25:
      D.top = Y - H, S.top = H - Y;
      break;
    case 26:
      D.top = Y - H, D.bottom = 2 * H - Y, S.top = Hm, S.bottom = Hn;
      break;
    case 27:
      D.top = Hm, D.bottom = Hn;
      break;
    case 28:
      D.top = S.top = Hm, D.bottom = S.bottom = Hn;
      break;
    case 29:
      same({0, 0, W, Hh + 1});
      D = S = {0, H - Hh - 1, W, H};
      break;
    case 30:
      extra({0, 0, W, Hh + 1}, {0, 0, W, P + 1});
      D = {0, H - Hh - 1, W, H};
      S = {0, P, W, H};
      break;
    case 31: {
      const int F = Y + FoldWidth(Y, H);
      plan.extra[plan.extraCount++] = Fold({0, Y, W, F}, {0, F, W, 2 * F - Y}, false, W, H);
      D.bottom = S.bottom = Y;
      break;
    }
    case 32: {
      const int L = H - Y;
      const int G = L - FoldWidth(Y, H);
      plan.extra[plan.extraCount++] = Fold({0, G, W, L}, {0, 2 * G - L, W, G}, false, W, H);
      D.top = S.top = L;
      break;
    }
    case 33:
      same({0, 0, W, Y});
      D.top = Y;
      S = {0, Y, W, Y + H / 20};
      break;
    case 34:
      same({0, H - Y, W, H});
      D.bottom = H - Y;
      S = {0, H - Y - H / 20, W, H - Y};
      break;
    case 35:
      D.left = K, D.top = H - Y;
      break;
    case 36:
      D.left = K, D.bottom = Y;
      break;
    case 37:
      D.right = X, D.bottom = Y;
      break;
    case 38:
      D.right = X, D.top = H - Y;
      break;
    case 39:
      D = {K, H - Y, 2 * W - X, 2 * H - Y};
      break;
    case 40:
      D = {K, Y - H, 2 * W - X, Y};
      break;
    case 41:
      D = {X - W, Y - H, X, Y};
      break;
    case 42:
      D = {X - W, H - Y, X, 2 * H - Y};
      break;
    case 43:
      D.right = S.right = X, D.bottom = S.bottom = Y;
      break;
    case 44:
      D.right = S.right = X, D.top = S.top = H - Y;
      break;
    case 45:
      D.left = S.left = K, D.top = S.top = H - Y;
      break;
    case 46:
      D.left = S.left = K, D.bottom = S.bottom = Y;
      break;
    case 47:
      D.right = 2 * W - X, D.bottom = 2 * H - Y, S.right = X, S.bottom = Y;
      break;
    case 48:
      D.right = 2 * W - X, D.top = Y - H, S.right = X, S.top = H - Y;
      break;
    case 49:
      D.left = X - W, D.top = Y - H, S.left = K, S.top = H - Y;
      break;
    case 50:
      D.left = X - W, D.bottom = 2 * H - Y, S.left = K, S.bottom = Y;
      break;
    case 51:
      D = {X - W, Y - H, 2 * W - X, 2 * H - Y}, S = {M, Hm, N, Hn};
      break;
    case 52:
      D = {M, Hm, N, Hn};
      break;
    case 53:
      D = S = {M, Hm, N, Hn};
      break;
    case 54:
      same({0, 0, W, Hh});
      same({0, H - Hh, W, H});
      same({0, 0, V, H});
      D = S = {W - V, 0, W, H};
      break;
    case 55:
      same({0, 0, V + 1, Hh + 1});
      same({0, H - Hh - 1, V + 1, H});
      same({W - V - 1, H - Hh - 1, W, H});
      D = S = {W - V - 1, 0, W, Hh + 1};
      break;
    case 56:
      extra({0, 0, V + 1, Hh + 1}, {0, 0, O + 1, P + 1});
      extra({0, H - Hh, V + 1, H}, {0, P + 1, O + 1, H});
      extra({W - V, H - Hh, W, H}, {O + 1, P + 1, W, H});
      D = {W - V, 0, W, Hh + 1};
      S = {O + 1, 0, W, P + 1};
      break;
    case 57:
      extra({(X - W) / 2, 0, V + 1, P + 1}, {0, 0, O + 1, P + 1});
      extra({O - 1, (Y - H) / 2, W, Hh + 1}, {O - 1, 0, W, P + 1});
      extra({W - V, P - 1, W + M, H}, {O + 1, P - 1, W, H});
      D = {0, H - Hh, O + 1, H + Hm};
      S = {0, P + 1, O + 1, H};
      break;
    default:
      break;
  }
  return plan;
}

}  // namespace dorix
