/*
 * Tests FrameRenderer, which draws one frame of a numbered transition style at a given progress
 * from an old and a new picture onto a screen bitmap, and ComputeExtents, which gives the X, Y and
 * J values the styles are checked against. The Render helper uses a new renderer and a Random
 * seeded for each frame, and it collects every rectangle passed to the invalidate hook. Most
 * checks use noise pictures, so any pixel from the wrong place shows. Wipes are compared with
 * NewOnlyInside, and rectangle-copy styles against expected frames rebuilt by replaying their
 * copies with StretchCopier. FrameOutcome reports whether a frame was composed, the changed
 * rectangle, and whether a style jumped to the end.
 */
#include <QtTest>
#include <vector>

#include "EffectsTestUtil.h"
#include "base/Random.h"
#include "effects/Extents.h"
#include "effects/FrameRenderer.h"
#include "effects/PixelPlane.h"
#include "effects/RectStyles.h"
#include "effects/StretchCopy.h"

using namespace dorix;
using namespace dorix::test;

namespace {

struct Frame {
  Bitmap screen;
  FrameOutcome outcome;
  std::vector<Rect> invalidated;
};

// A new renderer and Random on each call make the frame depend only on the arguments, so the same
// seed repeats a frame. The step defaults to 4.
Frame Render(int style, int progress, const Bitmap& oldImage, const Bitmap& newImage, uint64_t seed = 1,
             int step = 4) {
  FrameRenderer renderer;
  Random random(seed);
  Frame f;
  // The screen takes the size of the new picture; mismatchedSizesDrawNothing gives the old picture
  // another size.
  f.screen = Bitmap(newImage.Width(), newImage.Height());
  FrameHooks hooks;
  hooks.invalidate = [&](const Rect& r) { f.invalidated.push_back(r); };
  f.outcome = renderer.Render(style, progress, step, oldImage, newImage, f.screen, random, hooks);
  return f;
}

// Every pixel inside area comes from newImage at the same place, every other from oldImage.
bool NewOnlyInside(const Bitmap& screen, const Bitmap& oldImage, const Bitmap& newImage, const Rect& area) {
  // The area is half-open, matching Rect's right and bottom as exclusive.
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x) {
      const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
      if (!SamePixel(screen, x, y, inside ? newImage : oldImage, x, y)) return false;
    }
  return true;
}

using Copies = std::vector<PictureCopy>;

}  // namespace

// Registering Copies as a metatype lets it be a test data column.
Q_DECLARE_METATYPE(Copies)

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
    // X and Y are p percent of the width and height: 25 percent of 400 is 100, and of 300 is 75.
    QTest::newRow("landscape") << 400 << 300 << 25 << 4 << 100 << 75 << 18;
    // 33 percent of 333 is 109.89 and rounds to 110, so values are rounded, not truncated.
    QTest::newRow("landscape rounds") << 333 << 200 << 33 << 4 << 110 << 66 << 15;
    // 50 percent of 401 is 200.5 and comes out as 201.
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
    // Every style from 0 to 127 must show exactly the new picture at progress 100 and report a
    // composed frame.
    for (int style = 0; style <= 127; ++style) {
      const Frame f = Render(style, 100, oldImage, newImage);
      QVERIFY2(f.screen == newImage, qPrintable(QString("style %1").arg(style)));
      QVERIFY(f.outcome.composed);
    }
  }

  void stylesAbove127LeaveTheOldPicture() {
    const Bitmap oldImage = NoiseBitmap(30, 20, 1), newImage = NoiseBitmap(30, 20, 2);
    // These styles leave the screen as the old picture, draw nothing and invalidate nothing.
    for (int style : {128, 200, 255}) {
      const Frame f = Render(style, 60, oldImage, newImage);
      QCOMPARE(f.screen, oldImage);
      QVERIFY(!f.outcome.composed);
      QVERIFY(f.invalidated.empty());
    }
  }

  void wipeFromTheLeftCopiesUnscaled() {
    const Bitmap oldImage = NoiseBitmap(400, 300, 1), newImage = NoiseBitmap(400, 300, 2);
    // Style 5 at 25 on a 400-wide picture gives X = 100, so columns 0 to 99 show the new picture
    // at the same place.
    const Frame f = Render(5, 25, oldImage, newImage);
    QVERIFY(NewOnlyInside(f.screen, oldImage, newImage, {0, 0, 100, 300}));
    QCOMPARE(f.outcome.changed, (Rect{0, 0, 100, 300}));
  }

  void centreSqueezeTakesEverySecondColumn() {
    const Bitmap oldImage = NoiseBitmap(400, 300, 1), newImage = NoiseBitmap(400, 300, 2);
    const Frame f = Render(10, 50, oldImage, newImage);
    // At 50, X = 200, centred between 100 and 300.
    QCOMPARE(f.outcome.changed, (Rect{100, 0, 300, 300}));
    // Every seventh row is sampled to keep the check short.
    for (int y = 0; y < 300; y += 7) {
      for (int x = 0; x < 400; ++x) {
        const bool inside = x >= 100 && x < 300;
        // Screen column x shows new-picture column 2 * (x - 100), the whole width squeezed into
        // half.
        QVERIFY(inside ? SamePixel(f.screen, x, y, newImage, 2 * (x - 100), y)
                       : SamePixel(f.screen, x, y, oldImage, x, y));
      }
    }
  }

  void extraCopiesRunAtZero() {
    const Bitmap oldImage = NoiseBitmap(40, 30, 1), newImage = NoiseBitmap(40, 30, 2);
    const Frame f = Render(12, 0, oldImage, newImage);
    // Even at progress 0, style 12's extra copy puts one column of the new picture at the left
    // edge and invalidates it.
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
    // Odd sizes make the centred areas round, so the expected rectangles must use the same integer
    // halves.
    const int W = 53, H = 31;
    const Bitmap oldImage = NoiseBitmap(W, H, 5), newImage = NoiseBitmap(W, H, 6);
    for (int p : {1, 30, 50, 77, 99}) {
      // The expected area is built from the same extents. L ends at X and R starts at W - X; C and
      // M centre X or Y; T and B do the same vertically.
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
    // Columns 35 and up show the new picture shifted right by 35, so its left part appears at the
    // right edge.
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        QVERIFY(x >= 35 ? SamePixel(f.screen, x, y, newImage, x - 35, y)
                        : SamePixel(f.screen, x, y, oldImage, x, y));
  }

  void foldRunsBackwardsAheadOfTheEdge() {
    const Bitmap oldImage = NoiseBitmap(400, 30, 1), newImage = NoiseBitmap(400, 30, 2);
    // X = 200, so the fold reaches W div 10 = 40 pixels beyond the edge: E = 240.
    const Frame f = Render(14, 50, oldImage, newImage);
    // The changed area reaches one column beyond each end of the fold, from 199 to 240.
    QCOMPARE(f.invalidated, (std::vector<Rect>{{199, 0, 241, 30}}));
    for (int y = 0; y < 30; ++y) {
      QVERIFY(SamePixel(f.screen, 199, y, newImage, 199, y));
      QVERIFY(SamePixel(f.screen, 240, y, newImage, 240, y));
      // Column 200 shows new-picture column 240 + 1600 / 42 = 278, so the fold reads the picture
      // ahead of the edge.
      QVERIFY(SamePixel(f.screen, 200, y, newImage, 240 + 40 * 40 / 42, y));
      QVERIFY(SamePixel(f.screen, 241, y, oldImage, 241, y));
    }
  }

  void styleZeroIsAnInstantChange() {
    const Bitmap oldImage = NoiseBitmap(30, 20, 1), newImage = NoiseBitmap(30, 20, 2);
    const Frame f = Render(0, 0, oldImage, newImage);
    // Style 0 reports a jump to the end and shows the new picture even at progress 0.
    QVERIFY(f.outcome.jumpedToEnd);
    QCOMPARE(f.screen, newImage);
  }

  void randomStylesRepeatTheirFrameForASeed() {
    const Bitmap oldImage = NoiseBitmap(90, 70, 1), newImage = NoiseBitmap(90, 70, 2);
    // For these styles the same seed must give an identical frame and a different seed a different
    // one.
    for (int style : {65, 66, 67, 68, 76, 77, 78, 79, 100, 103, 106, 109, 123, 124, 125, 126, 127}) {
      QCOMPARE(Render(style, 45, oldImage, newImage, 31).screen,
               Render(style, 45, oldImage, newImage, 31).screen);
      QVERIFY(!(Render(style, 45, oldImage, newImage, 31).screen ==
                Render(style, 45, oldImage, newImage, 32).screen));
    }
  }

  // The rectangle-copy styles midway, against their rectangles written out by hand
  // for a 400 x 300 picture: at p 25 X = 100, Y = 75, V = 50, Hh = 37, K = 300, M = 150,
  // N = 250, Hm = 112, Hn = 187; at p 60 X = 240, Y = 180, V = 120, Hh = 90, K = 160.
  // O = 200, P = 150. Each copy is S of the new picture scaled into D, extra copies
  // first; the frame must be the old picture with exactly these copies on it.
  void rectStylesCopyTheirRectanglesMidway_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("progress");
    QTest::addColumn<Copies>("copies");
    const Rect all{0, 0, 400, 300};
    // D starts at W - X = 300 and reaches past the right edge to 700, so only the left quarter of
    // the whole new picture shows.
    QTest::newRow("3 slides from the right, 25") << 3 << 25 << Copies{{{300, 0, 700, 300}, all}};
    QTest::newRow("9 centre over-stretched, 25")
        << 9 << 25 << Copies{{{-300, 0, 700, 300}, {150, 0, 250, 300}}};
    QTest::newRow("12 two strips, 25")
        << 12 << 25 << Copies{{{0, 0, 51, 300}, {0, 0, 51, 300}}, {{349, 0, 400, 300}, {349, 0, 400, 300}}};
    QTest::newRow("12 two strips, 60")
        << 12 << 60 << Copies{{{0, 0, 121, 300}, {0, 0, 121, 300}}, {{279, 0, 400, 300}, {279, 0, 400, 300}}};
    QTest::newRow("13 halves squeezed, 25")
        << 13 << 25 << Copies{{{0, 0, 51, 300}, {0, 0, 201, 300}}, {{349, 0, 400, 300}, {200, 0, 400, 300}}};
    QTest::newRow("16 stretched twentieth, 25")
        << 16 << 25 << Copies{{{0, 0, 100, 300}, {0, 0, 100, 300}}, {{100, 0, 400, 300}, {100, 0, 120, 300}}};
    QTest::newRow("17 stretched twentieth, 25")
        << 17 << 25
        << Copies{{{300, 0, 400, 300}, {300, 0, 400, 300}}, {{0, 0, 300, 300}, {280, 0, 300, 300}}};
    QTest::newRow("26 centre over-stretched, 25")
        << 26 << 25 << Copies{{{0, -225, 400, 525}, {0, 112, 400, 187}}};
    QTest::newRow("29 two strips, 25")
        << 29 << 25 << Copies{{{0, 0, 400, 38}, {0, 0, 400, 38}}, {{0, 262, 400, 300}, {0, 262, 400, 300}}};
    QTest::newRow("29 two strips, 60")
        << 29 << 60 << Copies{{{0, 0, 400, 91}, {0, 0, 400, 91}}, {{0, 209, 400, 300}, {0, 209, 400, 300}}};
    QTest::newRow("30 halves squeezed, 25")
        << 30 << 25 << Copies{{{0, 0, 400, 38}, {0, 0, 400, 151}}, {{0, 262, 400, 300}, {0, 150, 400, 300}}};
    QTest::newRow("33 stretched twentieth, 25")
        << 33 << 25 << Copies{{{0, 0, 400, 75}, {0, 0, 400, 75}}, {{0, 75, 400, 300}, {0, 75, 400, 90}}};
    QTest::newRow("34 stretched twentieth, 25")
        << 34 << 25
        << Copies{{{0, 225, 400, 300}, {0, 225, 400, 300}}, {{0, 0, 400, 225}, {0, 210, 400, 225}}};
    // At 60, X = 240 and Y = 180, so the picture's corner sits at (160, 120), from where it runs
    // off the bottom-right.
    QTest::newRow("39 slides from the bottom-right, 60") << 39 << 60 << Copies{{{160, 120, 560, 420}, all}};
    QTest::newRow("51 centre over-stretched both ways, 25")
        << 51 << 25 << Copies{{{-300, -225, 700, 525}, {150, 112, 250, 187}}};
    QTest::newRow("52 centre box squeezed, 60") << 52 << 60 << Copies{{{80, 60, 320, 240}, all}};
    QTest::newRow("54 four sides, 25") << 54 << 25
                                       << Copies{{{0, 0, 400, 37}, {0, 0, 400, 37}},
                                                 {{0, 263, 400, 300}, {0, 263, 400, 300}},
                                                 {{0, 0, 50, 300}, {0, 0, 50, 300}},
                                                 {{350, 0, 400, 300}, {350, 0, 400, 300}}};
    QTest::newRow("55 four corners, 25") << 55 << 25
                                         << Copies{{{0, 0, 51, 38}, {0, 0, 51, 38}},
                                                   {{0, 262, 51, 300}, {0, 262, 51, 300}},
                                                   {{349, 262, 400, 300}, {349, 262, 400, 300}},
                                                   {{349, 0, 400, 38}, {349, 0, 400, 38}}};
    QTest::newRow("56 quarters squeezed, 25") << 56 << 25
                                              << Copies{{{0, 0, 51, 38}, {0, 0, 201, 151}},
                                                        {{0, 263, 51, 300}, {0, 151, 201, 300}},
                                                        {{350, 263, 400, 300}, {201, 151, 400, 300}},
                                                        {{350, 0, 400, 38}, {201, 0, 400, 151}}};
    QTest::newRow("57 quarters slide in, 25") << 57 << 25
                                              << Copies{{{-150, 0, 51, 151}, {0, 0, 201, 151}},
                                                        {{199, -112, 400, 38}, {199, 0, 400, 151}},
                                                        {{350, 149, 550, 300}, {201, 149, 400, 300}},
                                                        {{0, 263, 201, 412}, {0, 151, 201, 300}}};
  }
  void rectStylesCopyTheirRectanglesMidway() {
    QFETCH(int, style);
    QFETCH(int, progress);
    QFETCH(Copies, copies);
    const Bitmap oldImage = NoiseBitmap(400, 300, 1), newImage = NoiseBitmap(400, 300, 2);
    const Frame f = Render(style, progress, oldImage, newImage);
    Bitmap expected = oldImage;
    StretchCopier copier;
    // Copy scales rectangle S of the new picture into rectangle D of the expected frame, in the
    // listed order.
    for (const PictureCopy& c : copies) copier.Copy(PlaneOf(expected), c.D, PlaneOf(newImage), c.S);
    QCOMPARE(f.screen, expected);
    // Each extra copy is repainted as it is made, the final one with the frame.
    std::vector<Rect> extras;
    // Every copy except the last must have been invalidated as it was made; the last one is the
    // frame's changed rectangle.
    for (size_t i = 0; i + 1 < copies.size(); ++i) extras.push_back(copies[i].D);
    QCOMPARE(f.invalidated, extras);
    QCOMPARE(f.outcome.changed, copies.back().D);
  }

  // The blinds: bands of five pixels at a pitch of ten, the even ones filling in the
  // first half of the run and the odd ones in the second (200 x 60 picture, snap 9).
  void blindBandsAreFivePixelsWide_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("progress");
    QTest::addColumn<QList<QPoint>>("fresh");  // pixels showing the new picture
    QTest::addColumn<QList<QPoint>>("stale");  // pixels still showing the old one
    // 60 at 25: 2X = 100, bands (100, i, 200, i + 5) for i = 0, 10, ...
    QTest::newRow("60 first half") << 60 << 25 << QList<QPoint>{{100, 0}, {199, 4}, {150, 10}, {150, 54}}
                                   << QList<QPoint>{{99, 0}, {150, 5}, {150, 9}, {150, 55}, {0, 4}};
    // 60 at 75: 2X = 300; full bands (0, i - 5, 200, i) and (100, i, 200, i + 5) for i = 5, 15, ...
    QTest::newRow("60 second half") << 60 << 75 << QList<QPoint>{{0, 0}, {0, 4}, {100, 5}, {199, 9}, {0, 10}}
                                    << QList<QPoint>{{99, 5}, {99, 9}, {99, 15}};
    // 71 at 25 on a portrait 60 x 200: 2Y = 100, columns (j, 100, j + 5, 200) for j = 0, 10, ...
    QTest::newRow("71 first half, portrait") << 71 << 25 << QList<QPoint>{{0, 100}, {4, 199}, {10, 150}}
                                             << QList<QPoint>{{0, 99}, {5, 150}, {9, 150}, {15, 199}};
    // 64 at 40: X = 80; (120, i, 200, i + 5) with (0, i + 5, 80, i + 10).
    QTest::newRow("64 alternate sides") << 64 << 40 << QList<QPoint>{{120, 0}, {199, 4}, {0, 5}, {79, 9}}
                                        << QList<QPoint>{{119, 0}, {120, 5}, {80, 5}, {0, 4}, {0, 10}};
  }
  void blindBandsAreFivePixelsWide() {
    QFETCH(int, style);
    QFETCH(int, progress);
    QFETCH(QList<QPoint>, fresh);
    QFETCH(QList<QPoint>, stale);
    const bool portrait = style == 71;
    const int w = portrait ? 60 : 200, h = portrait ? 200 : 60;
    // With black and white pictures each sampled point is simply new (0xffffff) or old (0).
    const Bitmap oldImage = FilledBitmap(w, h, 0x000000), newImage = FilledBitmap(w, h, 0xffffff);
    const Frame f = Render(style, progress, oldImage, newImage);
    for (const QPoint& at : fresh)
      QVERIFY2(f.screen.PixelAt(at.x(), at.y()) == 0xffffff,
               qPrintable(QString("%1,%2").arg(at.x()).arg(at.y())));
    for (const QPoint& at : stale)
      QVERIFY2(f.screen.PixelAt(at.x(), at.y()) == 0, qPrintable(QString("%1,%2").arg(at.x()).arg(at.y())));
  }

  void mismatchedSizesDrawNothing() {
    const Bitmap oldImage = NoiseBitmap(30, 20, 1), newImage = NoiseBitmap(31, 20, 2);
    Bitmap screen(31, 20);
    FrameRenderer renderer;
    Random random;
    // Pictures of different sizes are not composed. This call passes no hooks and uses an unseeded
    // Random.
    QVERIFY(!renderer.Render(5, 50, 4, oldImage, newImage, screen, random).composed);
  }
};

// No application object is needed, since only bitmaps are compared.
QTEST_APPLESS_MAIN(FrameRendererTest)
#include "FrameRendererTest.moc"
