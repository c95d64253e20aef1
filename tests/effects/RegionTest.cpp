/*
 * Checks Region, RegionBuilder and the compose functions against brute-force per-pixel predicates
 * on a 48x40 clip. Shapes are turned into regions by resetting a RegionBuilder to a clip, adding
 * shapes and calling Build. Every result is compared pixel by pixel with a direct test on the
 * source shapes, and most are also checked for the canonical band form with WellFormed. Triangles
 * and rounded rectangles are judged by a signed margin at each pixel centre, and centres lying on
 * an edge are skipped. The compose tests require ComposeThroughRegion, DrawThroughRegion and
 * UpdateThroughRegion to agree, taking new pixels inside the region and old ones outside.
 */
#include <QtTest>
#include <cmath>
#include <vector>

#include "EffectsTestUtil.h"
#include "base/Random.h"
#include "effects/Region.h"
#include "effects/RegionBuilder.h"
#include "effects/RegionCompose.h"

using namespace dorix;
using namespace dorix::test;

namespace {

constexpr int kW = 48, kH = 40;
const Rect kClip{0, 0, kW, kH};

std::vector<Rect> RandomRects(Random& r, int n) {
  std::vector<Rect> rects;
  for (int i = 0; i < n; ++i) {
    // Origins start up to 10 beyond the clip on each side, so many rectangles straddle the clip or
    // lie wholly outside it.
    const int x = r(kW + 20) - 10, y = r(kH + 20) - 10;
    rects.push_back({x, y, x + r(20), y + r(16)});
  }
  return rects;
}

// The builder is reset to kClip, so everything outside the clip is dropped; sweepUnitesRectangles
// expects Contains to be false there.
Region FromRects(const std::vector<Rect>& rects) {
  RegionBuilder b;
  b.Reset(kClip);
  for (const Rect& r : rects) b.AddRect(r);
  Region out;
  b.Build(out);
  return out;
}

// This is a half-open test: right and bottom are excluded, the same convention the region checks
// assume.
bool InRects(const std::vector<Rect>& rects, int x, int y) {
  for (const Rect& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

// Bands in order, never overlapping, spans sorted and apart, and no two touching
// bands alike: the form every operation must leave.
bool WellFormed(const Region& region) {
  const Region::Band* previous = nullptr;
  for (const Region::Band& b : region.Bands()) {
    if (b.top >= b.bottom || b.count == 0) return false;
    if (previous && b.top < previous->bottom) return false;
    const Span* s = region.SpansOf(b);
    for (uint32_t i = 0; i < b.count; ++i) {
      if (s[i].left >= s[i].right) return false;
      // Spans that touch (left equal to the previous right) count as malformed, because they
      // should have been merged into one span.
      if (i > 0 && s[i].left <= s[i - 1].right) return false;
    }
    // Adjacent bands with identical spans should have been merged into a single taller band.
    if (previous && previous->bottom == b.top && previous->count == b.count &&
        std::equal(s, s + b.count, region.SpansOf(*previous)))
      return false;
    previous = &b;
  }
  return true;
}

// Signed distance-like test of a pixel centre against a triangle: positive inside,
// negative outside, near zero on an edge.
double TriangleMargin(Point a, Point b, Point c, double x, double y) {
  // edge returns the perpendicular distance of (x, y) from the line pq, with its sign depending on
  // which side of the line the point lies.
  auto edge = [](Point p, Point q, double x, double y) {
    const double len = std::hypot(q.x - p.x, q.y - p.y);
    return ((q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x)) / len;
  };
  double e1 = edge(a, b, x, y), e2 = edge(b, c, x, y), e3 = edge(c, a, x, y);
  // The vertex order fixes each sign. The distances are negated when all are non-positive or their
  // sum is negative, so that a centre inside the triangle comes out positive whichever way the
  // vertices wind.
  if (e1 + e2 + e3 < 0 || (e1 <= 0 && e2 <= 0 && e3 <= 0)) e1 = -e1, e2 = -e2, e3 = -e3;
  return std::min({e1, e2, e3});
}

// The same for a rounded rectangle with corner ellipse radii a, b.
double RoundRectMargin(const Rect& r, double ew, double eh, double x, double y) {
  // ew and eh are full corner-ellipse sizes, so a and b are the radii.
  const double a = ew / 2, b = eh / 2;
  const double inRect = std::min({x - r.left, r.right - x, y - r.top, r.bottom - y});
  if (inRect <= 0) return inRect;
  // (cx, cy) is the centre of the nearest corner ellipse. Along a straight stretch the coordinate
  // stays as x or y itself.
  const double cx = x < r.left + a ? r.left + a : (x > r.right - a ? r.right - a : x);
  const double cy = y < r.top + b ? r.top + b : (y > r.bottom - b ? r.bottom - b : y);
  // Outside the corner boxes, the straight edges alone decide.
  if (cx == x || cy == y) return inRect;
  const double u = (x - cx) / a, v = (y - cy) / b;
  // In a corner the value is 1 minus the normalised ellipse distance. Its scale differs from
  // inRect, but only its sign and its zero matter to the test.
  return 1 - std::sqrt(u * u + v * v);
}

}  // namespace

class RegionTest : public QObject {
  Q_OBJECT

 private slots:
  void sweepUnitesRectangles() {
    Random r(11);
    for (int round = 0; round < 200; ++round) {
      const auto rects = RandomRects(r, 1 + r(40));
      const Region region = FromRects(rects);
      QVERIFY(WellFormed(region));
      for (int y = -2; y < kH + 2; ++y)
        for (int x = -2; x < kW + 2; ++x) {
          // A two-pixel ring around the clip must read as outside even where a rectangle reached
          // it.
          const bool want = x >= 0 && y >= 0 && x < kW && y < kH && InRects(rects, x, y);
          QCOMPARE(region.Contains(x, y), want);
        }
    }
  }

  void combine_data() {
    QTest::addColumn<int>("op");
    QTest::newRow("union") << static_cast<int>(RegionOp::Union);
    QTest::newRow("intersection") << static_cast<int>(RegionOp::Intersect);
    QTest::newRow("exclusive or") << static_cast<int>(RegionOp::Xor);
    QTest::newRow("difference") << static_cast<int>(RegionOp::Difference);
  }
  void combine() {
    QFETCH(int, op);
    // Each operation gets its own seed, from 12 to 15.
    Random r(12 + op);
    for (int round = 0; round < 150; ++round) {
      const auto ra = RandomRects(r, r(25)), rb = RandomRects(r, r(25));
      const Region a = FromRects(ra), b = FromRects(rb);
      Region out;
      Region::Combine(a, b, static_cast<RegionOp>(op), out);
      QVERIFY(WellFormed(out));
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const bool ia = InRects(ra, x, y), ib = InRects(rb, x, y);
          // This chain assumes Union, Intersect, Xor and Difference have the values 0 to 3 in that
          // order.
          const bool want = op == 0 ? ia || ib : op == 1 ? ia && ib : op == 2 ? ia != ib : ia && !ib;
          QCOMPARE(out.Contains(x, y), want);
        }
      // Combining in place gives the same.
      Region again = a;
      // Here the output is also the first input, and the result must still equal the
      // separate-output result.
      Region::Combine(again, b, static_cast<RegionOp>(op), again);
      QCOMPARE(again, out);
    }
  }

  void trianglesTakePixelsWhoseCentreIsInside() {
    Random r(13);
    RegionBuilder b;
    for (int round = 0; round < 300; ++round) {
      // Coordinates run from -16 and -15 upward, past the 48x40 clip, so vertices often lie
      // outside it.
      const Point p[3] = {{r(80) - 16, r(70) - 15}, {r(80) - 16, r(70) - 15}, {r(80) - 16, r(70) - 15}};
      b.Reset(kClip);
      b.AddTriangle(p[0], p[1], p[2]);
      Region region;
      b.Build(region);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const double m = TriangleMargin(p[0], p[1], p[2], x + 0.5, y + 0.5);
          if (std::abs(m) < 1e-9) continue;  // on an edge: decided by the tie rule below
          QCOMPARE(region.Contains(x, y), m > 0);
        }
    }
  }

  void trianglesSharingAnEdgeTileWithoutGapOrOverlap() {
    Random r(14);
    RegionBuilder b;
    for (int round = 0; round < 100; ++round) {
      const Rect box{r(20) - 5, r(20) - 5, 20 + r(30), 20 + r(25)};
      const Point tl{box.left, box.top}, tr{box.right, box.top}, bl{box.left, box.bottom},
          br{box.right, box.bottom};
      Region first, second, both, overlap, rect;
      b.Reset(kClip);
      b.AddTriangle(tl, tr, bl);
      b.Build(first);
      b.Reset(kClip);
      b.AddTriangle(tr, br, bl);
      b.Build(second);
      Region::Combine(first, second, RegionOp::Union, both);
      Region::Combine(first, second, RegionOp::Intersect, overlap);
      b.Reset(kClip);
      b.AddRect(box);
      b.Build(rect);
      // The two triangles split the box along the tr-bl diagonal. Their union must be exactly the
      // rectangle and their overlap empty, so the tie rule gives every centre on the shared edge
      // to exactly one of them.
      QCOMPARE(both, rect);
      QVERIFY(overlap.IsEmpty());
    }
  }

  void roundRectsTakePixelsWhoseCentreIsInside() {
    Random r(15);
    RegionBuilder b;
    for (int round = 0; round < 300; ++round) {
      const Rect box{r(60) - 10, r(50) - 10, r(60) - 10 + r(50), r(50) - 10 + r(40)};
      // Corner ellipses larger than the rectangle shrink to its size.
      const int ew = r(2 * box.width() + 2), eh = r(2 * box.height() + 2);
      b.Reset(kClip);
      b.AddRoundRect(box, ew, eh);
      Region region;
      b.Build(region);
      QVERIFY(WellFormed(region));
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          // The margin is computed with the corner sizes clamped to the box, matching the
          // shrinking described above.
          const double m =
              RoundRectMargin(box, std::min(ew, box.width()), std::min(eh, box.height()), x + 0.5, y + 0.5);
          if (std::abs(m) < 1e-9) continue;
          QVERIFY2(region.Contains(x, y) == (m > 0),
                   qPrintable(QString("round %1 pixel %2,%3 margin %4").arg(round).arg(x).arg(y).arg(m)));
        }
    }
  }

  void composeTakesEachPixelFromTheRightPicture() {
    Random r(16);
    const Bitmap oldImage = NoiseBitmap(kW, kH, 1), newImage = NoiseBitmap(kW, kH, 2);
    for (int round = 0; round < 50; ++round) {
      // Regions reaching beyond the picture are cut at its edges.
      RegionBuilder b;
      Region region, before;
      for (Region* made : {&region, &before}) {
        // The builder's clip reaches 30 pixels past the picture, so the compose functions
        // themselves must cut the regions at its edges.
        b.Reset({-30, -30, kW + 30, kH + 30});
        for (const Rect& rect : RandomRects(r, r(30))) b.AddRect(rect.offset(r(30) - 15, r(30) - 15));
        b.Build(*made);
      }
      // drawn starts as a copy of the old picture and receives new pixels only inside the region.
      // composed starts blank, so ComposeThroughRegion must write every pixel.
      Bitmap composed(kW, kH), drawn = oldImage, updated(kW, kH);
      ComposeThroughRegion(composed, oldImage, newImage, region);
      DrawThroughRegion(drawn, newImage, region);
      QCOMPARE(composed, drawn);
      // The next frame drawn over this one.
      ComposeThroughRegion(updated, oldImage, newImage, before);
      // updated already holds the frame for before. Updating it to region must give the same frame
      // as composing region from scratch.
      UpdateThroughRegion(updated, oldImage, newImage, region, before);
      QCOMPARE(updated, composed);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          QVERIFY(SamePixel(composed, x, y, region.Contains(x, y) ? newImage : oldImage, x, y));
    }
  }

  // Rows of many narrow spans, as blinds and swarms make, go another way than rows of a
  // few; both must take every pixel from the right picture, up to the row's last byte.
  void rowsOfManySpansTakeEachPixelFromTheRightPicture() {
    Random r(17);
    for (int round = 0; round < 40; ++round) {
      const int w = 150 + r(120), h = 12 + r(10);
      const Bitmap oldImage = NoiseBitmap(w, h, 3 + round), newImage = NoiseBitmap(w, h, 4 + round);
      RegionBuilder b;
      Region region, before;
      for (Region* made : {&region, &before}) {
        b.Reset({0, 0, w, h});
        // Rectangles 1 to 6 wide, starting 2 to 10 apart, give many narrow spans per row. The last
        // ones may pass w and are clipped there.
        for (int x = r(4); x < w + 4; x += 2 + r(9)) b.AddRect({x, r(h) - 2, x + 1 + r(6), h - r(4)});
        b.Build(*made);
      }
      Bitmap composed(w, h), drawn = oldImage, updated(w, h);
      ComposeThroughRegion(composed, oldImage, newImage, region);
      DrawThroughRegion(drawn, newImage, region);
      ComposeThroughRegion(updated, oldImage, newImage, before);
      UpdateThroughRegion(updated, oldImage, newImage, region, before);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const Bitmap& want = region.Contains(x, y) ? newImage : oldImage;
          QVERIFY2(SamePixel(composed, x, y, want, x, y) && SamePixel(drawn, x, y, want, x, y) &&
                       SamePixel(updated, x, y, want, x, y),
                   qPrintable(QString("round %1 pixel %2,%3").arg(round).arg(x).arg(y)));
        }
    }
  }
};

QTEST_APPLESS_MAIN(RegionTest)
#include "RegionTest.moc"
