#include <QtTest>
#include <cmath>
#include <vector>

#include "EffectsTestUtil.h"
#include "base/Random.h"
#include "effects/CrossFade.h"
#include "effects/Rotation.h"

using namespace dorix;
using namespace dorix::test;

namespace {

// The turned picture straight from the rule, in doubles, rounding halves to even.
// Besides the frame it reports, per pixel, whether a coordinate came within 1e-6 of a
// rounding boundary, where a fixed-point stepping may fairly round the other way.
Bitmap NaiveRotation(const Bitmap& oldImage, const Bitmap& newImage, int style, int p,
                     std::vector<bool>& close) {
  const int W = newImage.Width(), H = newImage.Height();
  const int px = style == 121 || style == 122 ? W : -1;
  const int py = style == 120 || style == 122 ? H : -1;
  const double t = (100 - p) * M_PI / 200;
  Bitmap out = oldImage;
  close.assign(static_cast<size_t>(W) * H, false);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double dx = x - px, dy = y - py;
      const double fu = dx * std::cos(t) - dy * std::sin(t), fv = dx * std::sin(t) + dy * std::cos(t);
      const int u = px + static_cast<int>(std::nearbyint(fu)), v = py + static_cast<int>(std::nearbyint(fv));
      auto nearHalf = [](double f) { return std::abs(std::abs(f - std::floor(f)) - 0.5) < 1e-6; };
      close[static_cast<size_t>(y) * W + x] = nearHalf(fu) || nearHalf(fv);
      if (u >= 0 && u < W && v >= 0 && v < H) out.SetPixel(x, y, newImage.PixelAt(u, v));
    }
  return out;
}

}  // namespace

class PixelStylesTest : public QObject {
  Q_OBJECT

 private slots:
  void crossFadeTruncatesEachTerm() {
    const uint8_t a[] = {200, 0, 255, 7}, b[] = {100, 255, 0, 9};
    uint8_t out[4];
    CrossFade(out, a, b, 4, 50);
    QCOMPARE(out[0], uint8_t{150});  // 200 * 50 div 100 + 50 * 100 div 100
    QCOMPARE(out[1], uint8_t{127});
    QCOMPARE(out[2], uint8_t{127});
    QCOMPARE(out[3], uint8_t{7});  // 3 + 4: each half truncated before adding
  }

  void crossFadeMatchesTheRuleForEveryByte() {
    Random r(21);
    for (int round = 0; round < 60; ++round) {
      const size_t n = 1 + r(700);  // odd lengths leave tails after the vector body
      const int p = r(101);
      std::vector<uint8_t> a(n), b(n), out(n);
      for (size_t i = 0; i < n; ++i) a[i] = static_cast<uint8_t>(r(256)), b[i] = static_cast<uint8_t>(r(256));
      CrossFade(out.data(), a.data(), b.data(), n, p);
      for (size_t i = 0; i < n; ++i) QCOMPARE(int{out[i]}, a[i] * (100 - p) / 100 + p * b[i] / 100);
    }
  }

  void rotationMatchesTheRule() {
    Random r(22);
    for (int round = 0; round < 40; ++round) {
      const int w = 1 + r(90), h = 1 + r(70), style = 119 + r(4), p = r(101);
      const Bitmap oldImage = NoiseBitmap(w, h, round), newImage = NoiseBitmap(w, h, 100 + round);
      std::vector<bool> close;
      const Bitmap want = NaiveRotation(oldImage, newImage, style, p, close);
      Bitmap fused(w, h);
      Rotate(fused, oldImage, newImage, style, p);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (!close[static_cast<size_t>(y) * w + x])
            QVERIFY2(
                SamePixel(fused, x, y, want, x, y),
                qPrintable(
                    QString("style %1 p %2 %3x%4 at %5,%6").arg(style).arg(p).arg(w).arg(h).arg(x).arg(y)));
    }
  }

  void rotationEnds_data() {
    QTest::addColumn<int>("style");
    for (int s = 119; s <= 122; ++s) QTest::newRow(qPrintable(QString::number(s))) << s;
  }
  void rotationEnds() {
    QFETCH(int, style);
    const Bitmap oldImage = NoiseBitmap(64, 48, 1), newImage = NoiseBitmap(64, 48, 2);
    Bitmap screen(64, 48);
    Rotate(screen, oldImage, newImage, style, 100);
    QCOMPARE(screen, newImage);
    // A quarter turn about a pivot outside a corner puts all of it outside the frame.
    Rotate(screen, oldImage, newImage, style, 0);
    QCOMPARE(screen, oldImage);
  }
};

QTEST_APPLESS_MAIN(PixelStylesTest)
#include "PixelStylesTest.moc"
