#include <QtTest>
#include <cmath>

#include "base/Random.h"
#include "effects/Extents.h"
#include "effects/RegionStyles.h"

using namespace dorix;

namespace {

constexpr bool IsRandomStyle(int s) {
  return (s >= 65 && s <= 68) || (s >= 76 && s <= 79) || (s >= 100 && s <= 109) || s >= 123;
}

Region StyleRegion(int style, int w, int h, int p, uint64_t seed = 1, int step = 4) {
  RegionStyleBuilder builder;
  Random random(seed);
  Region out;
  builder.Build(style, ComputeExtents(w, h, p, step), random, out);
  return out;
}

bool Covers(const Region& outer, const Region& inner) {
  Region rest;
  Region::Combine(inner, outer, RegionOp::Difference, rest);
  return rest.IsEmpty();
}

Region Whole(int w, int h) {
  Region r;
  const Span s{0, w};
  r.AppendBand(0, h, &s, 1);
  return r;
}

}  // namespace

class RegionStylesTest : public QObject {
  Q_OBJECT

 private slots:
  // At the end the jitter of the random styles is gone and every shape has grown
  // over the picture, but for the odd middle column or row that halving an odd size
  // leaves out (the final frame draws the new picture whole regardless).
  void everyRegionCoversThePictureAtTheEnd() {
    for (int style = 58; style <= 127; ++style) {
      if (style >= 118 && style <= 122) continue;
      for (auto [w, h] : {std::pair{97, 61}, std::pair{50, 83}}) {
        const Region r = StyleRegion(style, w, h, 100);
        int missing = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) missing += !r.Contains(x, y);
        QVERIFY2(missing <= std::max(w, h),
                 qPrintable(QString("style %1 %2x%3: %4").arg(style).arg(w).arg(h).arg(missing)));
      }
    }
  }

  void regionsStayInsideThePicture() {
    for (int style = 58; style <= 127; ++style) {
      if (style >= 118 && style <= 122) continue;
      for (int p : {0, 13, 50, 87}) {
        const Region r = StyleRegion(style, 97, 61, p);
        QVERIFY(Covers(Whole(97, 61), r));
      }
    }
  }

  void steadyStylesOnlyGrow() {
    for (int style = 58; style <= 117; ++style) {
      if (IsRandomStyle(style)) continue;
      Region previous;
      for (int p = 0; p <= 100; ++p) {
        const Region now = StyleRegion(style, 97, 61, p);
        QVERIFY2(Covers(now, previous), qPrintable(QString("style %1 shrinks at %2").arg(style).arg(p)));
        previous = now;
      }
    }
  }

  void randomStylesRepeatWithTheSameSeed() {
    for (int style = 58; style <= 127; ++style) {
      if (!IsRandomStyle(style)) continue;
      QVERIFY(StyleRegion(style, 300, 200, 50, 42) == StyleRegion(style, 300, 200, 50, 42));
      QVERIFY2(!(StyleRegion(style, 300, 200, 50, 42) == StyleRegion(style, 300, 200, 50, 43)),
               qPrintable(QString("style %1 ignores its generator").arg(style)));
    }
  }

  void dissolveBlocksFollowTheGrid() {
    // p 50 on 640 x 480: d = 5 + 9 = 14, squares of side 28 around points 14 apart.
    const Region r = StyleRegion(127, 640, 480, 50, 9);
    QVERIFY(!r.IsEmpty());
    for (const Region::Band& b : r.Bands()) {
      QVERIFY(b.top % 14 == 0 && (b.bottom % 14 == 0 || b.bottom == 480));
      for (uint32_t i = 0; i < b.count; ++i) {
        const Span s = r.SpansOf(b)[i];
        QVERIFY(s.left % 14 == 0 && (s.right % 14 == 0 || s.right == 640));
        QVERIFY(s.right - s.left >= 14);
      }
    }
    QVERIFY(StyleRegion(127, 640, 480, 0).IsEmpty());
  }

  void stripEdgesSnapToTheFarSide() {
    // Step 10 on a 1000-wide picture: J = MulDiv(1000, 10, 90) = 111. Style 61 grows
    // the even bands from the left by 2X.
    const Region free = StyleRegion(61, 1000, 600, 44, 1, 10);     // 2X = 880, 880 + 111 < 1000
    const Region snapped = StyleRegion(61, 1000, 600, 45, 1, 10);  // 2X = 900, 900 + 111 > 1000
    QVERIFY(free.Contains(879, 2) && !free.Contains(880, 2));
    QVERIFY(snapped.Contains(999, 2));
    QVERIFY(!snapped.Contains(0, 7));  // the odd bands wait for the second half
  }

  // Style 83 rounds its arc with a circle of radius H, where 80 uses an ellipse of
  // radii W and H.
  void bottomRightArcIsCircular() {
    const int W = 400, H = 200;
    // p 50: X = 200, Y = 100; 83's shape starts at (0, 0) and its top-left corner is
    // a quarter circle about (200, 200).
    const Region arc = StyleRegion(83, W, H, 50);
    const Region ellipse = StyleRegion(80, W, H, 50);  // (-800, -400, 400, 200), corners W by H
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const double cx = x + 0.5 - 200, cy = y + 0.5 - 200;
        const double d = std::hypot(std::min(cx, 0.0), cy);
        if (std::abs(d - 200) < 1e-6) continue;
        QCOMPARE(arc.Contains(x, y), d < 200);
        const double ex = std::max(x + 0.5 - 0.0, 0.0) / 400, ey = std::max(y + 0.5 - 0.0, 0.0) / 200;
        QCOMPARE(ellipse.Contains(x, y), ex * ex + ey * ey < 1);
      }
  }
};

QTEST_APPLESS_MAIN(RegionStylesTest)
#include "RegionStylesTest.moc"
