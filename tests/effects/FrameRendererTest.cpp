#include <QtTest>
#include <vector>

#include "EffectsTestUtil.h"
#include "base/Random.h"
#include "effects/Extents.h"
#include "effects/FrameRenderer.h"

using namespace dorix;
using namespace dorix::test;

namespace {

struct Frame {
  Bitmap screen;
  FrameOutcome outcome;
  std::vector<Rect> invalidated;
};

Frame Render(int style, int progress, const Bitmap& oldImage, const Bitmap& newImage, uint64_t seed = 1,
             bool withHook = false, int step = 4) {
  FrameRenderer renderer;
  Random random(seed);
  Frame f;
  f.screen = Bitmap(newImage.Width(), newImage.Height());
  FrameHooks hooks;
  hooks.invalidate = [&](const Rect& r) { f.invalidated.push_back(r); };
  if (withHook) hooks.beforeNewFrame = [](Bitmap&) {};
  f.outcome = renderer.Render(style, progress, step, oldImage, newImage, f.screen, random, hooks);
  return f;
}

// Every pixel inside area comes from newImage at the same place, every other from oldImage.
bool NewOnlyInside(const Bitmap& screen, const Bitmap& oldImage, const Bitmap& newImage, const Rect& area) {
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x) {
      const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
      if (!SamePixel(screen, x, y, inside ? newImage : oldImage, x, y)) return false;
    }
  return true;
}

}  // namespace

class FrameRendererTest : public QObject {
  Q_OBJECT

 private slots:
  void extents_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("j");
    QTest::newRow("landscape") << 400 << 300 << 25 << 4 << 100 << 75 << 18;
    QTest::newRow("landscape rounds") << 333 << 200 << 33 << 4 << 110 << 66 << 15;
    QTest::newRow("portrait") << 300 << 401 << 50 << 4 << 150 << 201 << 18;
    QTest::newRow("square full") << 64 << 64 << 100 << 100 << 64 << 64 << 71;
    QTest::newRow("snap of step 10") << 1000 << 600 << 0 << 10 << 0 << 0 << 111;
  }
  void extents() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, p);
    QFETCH(int, step);
    const FrameExtents e = ComputeExtents(w, h, p, step);
    QTEST(e.X, "x");
    QTEST(e.Y, "y");
    QTEST(e.J, "j");
  }

  void everyStyleEndsOnTheNewPicture_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("landscape") << 41 << 23;
    QTest::newRow("portrait") << 20 << 37;
  }
  void everyStyleEndsOnTheNewPicture() {
    QFETCH(int, w);
    QFETCH(int, h);
    const Bitmap oldImage = NoiseBitmap(w, h, 1), newImage = NoiseBitmap(w, h, 2);
    for (int style = 0; style <= 127; ++style) {
      const Frame f = Render(style, 100, oldImage, newImage);
      QVERIFY2(f.screen == newImage, qPrintable(QString("style %1").arg(style)));
      QVERIFY(f.outcome.composed);
    }
  }

  void stylesAbove127LeaveTheOldPicture() {
    const Bitmap oldImage = NoiseBitmap(30, 20, 1), newImage = NoiseBitmap(30, 20, 2);
    for (int style : {128, 200, 255}) {
      const Frame f = Render(style, 60, oldImage, newImage);
      QCOMPARE(f.screen, oldImage);
      QVERIFY(!f.outcome.composed);
      QVERIFY(f.invalidated.empty());
    }
  }

  void wipeFromTheLeftCopiesUnscaled() {
    const Bitmap oldImage = NoiseBitmap(400, 300, 1), newImage = NoiseBitmap(400, 300, 2);
    const Frame f = Render(5, 25, oldImage, newImage);
    QVERIFY(NewOnlyInside(f.screen, oldImage, newImage, {0, 0, 100, 300}));
    QCOMPARE(f.outcome.changed, (Rect{0, 0, 100, 300}));
  }

  void centreSqueezeTakesEverySecondColumn() {
    const Bitmap oldImage = NoiseBitmap(400, 300, 1), newImage = NoiseBitmap(400, 300, 2);
    const Frame f = Render(10, 50, oldImage, newImage);
    QCOMPARE(f.outcome.changed, (Rect{100, 0, 300, 300}));
    for (int y = 0; y < 300; y += 7) {
      for (int x = 0; x < 400; ++x) {
        const bool inside = x >= 100 && x < 300;
        QVERIFY(inside ? SamePixel(f.screen, x, y, newImage, 2 * (x - 100), y)
                       : SamePixel(f.screen, x, y, oldImage, x, y));
      }
    }
  }

  void extraCopiesRunAtZero() {
    const Bitmap oldImage = NoiseBitmap(40, 30, 1), newImage = NoiseBitmap(40, 30, 2);
    const Frame f = Render(12, 0, oldImage, newImage);
    QVERIFY(NewOnlyInside(f.screen, oldImage, newImage, {0, 0, 1, 30}));
    QCOMPARE(f.invalidated, (std::vector<Rect>{{0, 0, 1, 30}}));
  }

  // Which part of the picture each wipe has uncovered, by its description.
  void wipesUncoverTheirArea_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("area");
    QTest::newRow("5 from the left") << 5 << "L";
    QTest::newRow("6 from the right") << 6 << "R";
    QTest::newRow("11 from the centre") << 11 << "C";
    QTest::newRow("22 from the top") << 22 << "T";
    QTest::newRow("23 from the bottom") << 23 << "B";
    QTest::newRow("28 from the middle") << 28 << "M";
    QTest::newRow("43 top-left") << 43 << "LT";
    QTest::newRow("44 bottom-left") << 44 << "LB";
    QTest::newRow("45 bottom-right") << 45 << "RB";
    QTest::newRow("46 top-right") << 46 << "RT";
    QTest::newRow("53 centre box") << 53 << "CM";
  }
  void wipesUncoverTheirArea() {
    QFETCH(int, style);
    QFETCH(QString, area);
    const int W = 53, H = 31;
    const Bitmap oldImage = NoiseBitmap(W, H, 5), newImage = NoiseBitmap(W, H, 6);
    for (int p : {1, 30, 50, 77, 99}) {
      const FrameExtents e = ComputeExtents(W, H, p, 4);
      Rect r{0, 0, W, H};
      if (area.contains('L')) r.right = e.X;
      if (area.contains('R')) r.left = W - e.X;
      if (area.contains('C')) r.left = (W - e.X) / 2, r.right = (W + e.X) / 2;
      if (area.contains('T')) r.bottom = e.Y;
      if (area.contains('B')) r.top = H - e.Y;
      if (area.contains('M')) r.top = (H - e.Y) / 2, r.bottom = (H + e.Y) / 2;
      const Frame f = Render(style, p, oldImage, newImage);
      QVERIFY2(NewOnlyInside(f.screen, oldImage, newImage, r), qPrintable(QString("p=%1").arg(p)));
    }
  }

  void slideCarriesTheWholePicture() {
    const int W = 50, H = 20;
    const Bitmap oldImage = NoiseBitmap(W, H, 1), newImage = NoiseBitmap(W, H, 2);
    const Frame f = Render(3, 30, oldImage, newImage);  // from the right: X = 15
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        QVERIFY(x >= 35 ? SamePixel(f.screen, x, y, newImage, x - 35, y)
                        : SamePixel(f.screen, x, y, oldImage, x, y));
  }

  void foldRunsBackwardsAheadOfTheEdge() {
    const Bitmap oldImage = NoiseBitmap(400, 30, 1), newImage = NoiseBitmap(400, 30, 2);
    // X = 200, so the fold reaches W div 10 = 40 pixels beyond the edge: E = 240.
    const Frame f = Render(14, 50, oldImage, newImage);
    QCOMPARE(f.invalidated, (std::vector<Rect>{{199, 0, 241, 30}}));
    for (int y = 0; y < 30; ++y) {
      QVERIFY(SamePixel(f.screen, 199, y, newImage, 199, y));
      QVERIFY(SamePixel(f.screen, 240, y, newImage, 240, y));
      QVERIFY(SamePixel(f.screen, 200, y, newImage, 240 + 40 * 40 / 42, y));
      QVERIFY(SamePixel(f.screen, 241, y, oldImage, 241, y));
    }
  }

  void styleZeroIsAnInstantChange() {
    const Bitmap oldImage = NoiseBitmap(30, 20, 1), newImage = NoiseBitmap(30, 20, 2);
    const Frame f = Render(0, 0, oldImage, newImage);
    QVERIFY(f.outcome.jumpedToEnd);
    QCOMPARE(f.screen, newImage);
  }

  void styleZeroLeavesTheFrameToItsHandler() {
    const Bitmap oldImage = NoiseBitmap(30, 20, 1), newImage = NoiseBitmap(30, 20, 2);
    FrameRenderer renderer;
    Random random(1);
    Bitmap screen(30, 20);
    FrameHooks hooks;
    const Bitmap* seenPicture = nullptr;
    hooks.customDraw = [&](const Bitmap& picture, Bitmap& s) {
      seenPicture = &picture;
      QCOMPARE(s, oldImage);
      s.SetPixel(3, 4, 0xabcdef);
    };
    const FrameOutcome o = renderer.Render(0, 40, 4, oldImage, newImage, screen, random, hooks);
    QVERIFY(!o.jumpedToEnd);
    QCOMPARE(seenPicture, &newImage);
    QCOMPARE(screen.PixelAt(3, 4), 0xabcdefu);
    QCOMPARE(DifferingPixels(screen, oldImage, {0, 0, 30, 20}), 1);
  }

  // The fast paths skip drawing the old picture where the new one will go; with a
  // handler that wants to see the old picture first, every style takes the plain
  // path. Both must give the same frame.
  void fastPathsMatchThePlainPath() {
    Random r(77);
    for (int round = 0; round < 6; ++round) {
      const int w = 20 + r(60), h = 20 + r(60);
      const Bitmap oldImage = NoiseBitmap(w, h, 10 + round), newImage = NoiseBitmap(w, h, 20 + round);
      for (int style = 1; style <= 127; ++style) {
        const int p = 1 + r(99);
        const Frame fast = Render(style, p, oldImage, newImage, round, false);
        const Frame plain = Render(style, p, oldImage, newImage, round, true);
        QVERIFY2(fast.screen == plain.screen,
                 qPrintable(QString("style %1 p %2 %3x%4").arg(style).arg(p).arg(w).arg(h)));
        QCOMPARE(fast.outcome.changed, plain.outcome.changed);
        QCOMPARE(fast.invalidated, plain.invalidated);
      }
    }
  }

  void randomStylesRepeatTheirFrameForASeed() {
    const Bitmap oldImage = NoiseBitmap(90, 70, 1), newImage = NoiseBitmap(90, 70, 2);
    for (int style : {65, 66, 67, 68, 76, 77, 78, 79, 100, 103, 106, 109, 123, 124, 125, 126, 127}) {
      QCOMPARE(Render(style, 45, oldImage, newImage, 31).screen,
               Render(style, 45, oldImage, newImage, 31).screen);
      QVERIFY(!(Render(style, 45, oldImage, newImage, 31).screen ==
                Render(style, 45, oldImage, newImage, 32).screen));
    }
  }

  void mismatchedSizesDrawNothing() {
    const Bitmap oldImage = NoiseBitmap(30, 20, 1), newImage = NoiseBitmap(31, 20, 2);
    Bitmap screen(31, 20);
    FrameRenderer renderer;
    Random random;
    QVERIFY(!renderer.Render(5, 50, 4, oldImage, newImage, screen, random).composed);
  }
};

QTEST_APPLESS_MAIN(FrameRendererTest)
#include "FrameRendererTest.moc"
