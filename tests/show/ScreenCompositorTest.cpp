// The screen a show composes: background, the frame placed (top-left, centred,
// stretched, fitted), the caption laid over it, and the old image of a transition taken
// from the last frame without a display-sized buffer.
#include <QtTest>
#include <cstring>
#include <memory>
#include <vector>

#include "EffectsTestUtil.h"
#include "effects/StretchCopy.h"
#include "effects/SurfaceGeometry.h"
#include "show/ScreenCompositor.h"

using namespace dorix;
using namespace dorix::test;

namespace {

struct Display {
  int width, height;
  std::vector<uint8_t> bytes;
  Display(int w, int h) : width(w), height(h), bytes(static_cast<size_t>(w) * h * 4, 0x5a) {}
  PixelPlane Plane() { return {bytes.data(), width, height, static_cast<size_t>(width) * 4, 4}; }
  ConstPixelPlane View() const { return {bytes.data(), width, height, static_cast<size_t>(width) * 4, 4}; }
  // 0x00BBGGRR, as the bitmaps hold colours.
  uint32_t At(int x, int y) const {
    const uint8_t* p = bytes.data() + (static_cast<size_t>(y) * width + x) * 4;
    return p[0] << 16 | p[1] << 8 | p[2];
  }
};

constexpr uint32_t kBackground = 0x00336699;

// What the display shows at (x, y) by the placement rule, written out on its own.
uint32_t Expected(const Bitmap& frame, int x, int y, int w, int h, bool stretch, bool fine, bool center) {
  Rect place = PictureRect(frame.Width(), frame.Height(), center, w, h);
  if (stretch) place = fine ? FitRect(place, {0, 0, w, h}) : Rect{0, 0, w, h};
  if (x < place.left || x >= place.right || y < place.top || y >= place.bottom) return kBackground;
  const int fx = static_cast<int>(int64_t{x - place.left} * frame.Width() / place.width());
  const int fy = static_cast<int>(int64_t{y - place.top} * frame.Height() / place.height());
  return frame.PixelAt(fx, fy);
}

std::shared_ptr<const CaptionStamp> Stamp(int w, int h, uint32_t pixel) {
  auto stamp = std::make_shared<CaptionStamp>();
  stamp->width = w;
  stamp->height = h;
  stamp->pixels.assign(static_cast<size_t>(w) * h, 0);
  stamp->pixels[static_cast<size_t>(h / 2) * w + w / 2] = pixel;  // one pixel of text in the middle
  stamp->textWidth = w;
  stamp->textHeight = h;
  return stamp;
}

}  // namespace

class ScreenCompositorTest : public QObject {
  Q_OBJECT

  void Placements() {
    QTest::addColumn<int>("frameWidth");
    QTest::addColumn<int>("frameHeight");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("fine");
    QTest::addColumn<bool>("center");
    for (const auto& [fw, fh, name] :
         {std::tuple{90, 50, "smaller"}, std::tuple{260, 170, "larger"}, std::tuple{120, 150, "taller"}}) {
      QTest::newRow((std::string(name) + ", top-left").c_str()) << fw << fh << false << false << false;
      QTest::newRow((std::string(name) + ", centred").c_str()) << fw << fh << false << false << true;
      QTest::newRow((std::string(name) + ", stretched").c_str()) << fw << fh << true << false << true;
      QTest::newRow((std::string(name) + ", fitted").c_str()) << fw << fh << true << true << true;
    }
  }

 private slots:
  void composesByThePlacementRule_data() { Placements(); }
  void composesByThePlacementRule() {
    QFETCH(int, frameWidth);
    QFETCH(int, frameHeight);
    QFETCH(bool, stretch);
    QFETCH(bool, fine);
    QFETCH(bool, center);
    constexpr int kW = 200, kH = 130;
    const Bitmap frame = NoiseBitmap(frameWidth, frameHeight, 3);
    ScreenCompositor c;
    c.Resize(kW, kH);
    c.SetColor(kBackground);
    c.SetPlacement(stretch, fine, center);
    c.FrameSized(frameWidth, frameHeight);
    Display d(kW, kH);
    // In two parts, as repaints come: every pixel of an area is written.
    c.Compose(d.Plane(), {0, 0, kW, 70}, frame);
    c.Compose(d.Plane(), {0, 70, kW, kH}, frame);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) QCOMPARE(d.At(x, y), Expected(frame, x, y, kW, kH, stretch, fine, center));
  }

  // The old image of a transition, taken a band of rows at a time from the last frame,
  // is what composing the whole display and scaling its part down gives.
  void snapshotIsTheComposedDisplay_data() { Placements(); }
  void snapshotIsTheComposedDisplay() {
    QFETCH(int, frameWidth);
    QFETCH(int, frameHeight);
    QFETCH(bool, stretch);
    QFETCH(bool, fine);
    QFETCH(bool, center);
    constexpr int kW = 200, kH = 150;  // more rows than one band and not a whole number of them
    const Bitmap last = NoiseBitmap(frameWidth, frameHeight, 4);
    ScreenCompositor c;
    c.Resize(kW, kH);
    c.SetColor(kBackground);
    c.SetPlacement(stretch, fine, center);
    c.FrameSized(frameWidth, frameHeight);
    Display d(kW, kH);
    c.Compose(d.Plane(), c.Whole(), last, ScreenCompositor::Caption::Without);
    for (const auto& [nw, nh] :
         {std::pair{frameWidth, frameHeight}, std::pair{150, 100}, std::pair{230, 160}}) {
      Bitmap expected(nw, nh);
      expected.Fill(kBackground);
      StretchCopier copier;
      c.FrameSized(frameWidth, frameHeight);
      copier.Copy(PlaneOf(expected), {0, 0, nw, nh}, d.View(), c.PlaceOf(nw, nh));
      Bitmap old(nw, nh);
      c.Snapshot(last, old);
      QCOMPARE(old, expected);
      QCOMPARE(c.PicRect().width(), nw);  // frames of the new size are placed from now on
    }
  }

  void captionLiesOnTopAndComesAndGoes() {
    constexpr int kW = 160, kH = 100;
    const Bitmap frame = FilledBitmap(kW, kH, 0x00000000);
    ScreenCompositor c;
    c.Resize(kW, kH);
    c.FrameSized(kW, kH);
    Display d(kW, kH);
    const auto stamp = Stamp(20, 10, 0xffffffffu);
    const Rect first = c.ShowCaption(stamp, {4, 0, 0}, kH);  // top of the screen
    QCOMPARE(first, (Rect{70, 10, 90, 20}));
    QVERIFY(c.ShowCaption(stamp, {4, 0, 0}, kH).isEmpty());  // nothing changed
    c.Compose(d.Plane(), c.Whole(), frame);
    QCOMPARE(d.At(80, 15), 0x00ffffffu);
    QCOMPARE(d.At(79, 15), 0u);  // transparent around it
    c.Compose(d.Plane(), c.Whole(), frame, ScreenCompositor::Caption::Without);
    QCOMPARE(d.At(80, 15), 0u);
    // Moved to the bottom: both places to compose again.
    const Rect moved = c.ShowCaption(stamp, {3, 0, 0}, kH);
    QCOMPARE(moved, (Rect{70, 10, 90, 90}));
    c.Compose(d.Plane(), c.Whole(), frame);
    QCOMPARE(d.At(80, 85), 0x00ffffffu);
    QCOMPARE(c.HideCaption(), (Rect{70, 80, 90, 90}));
    QVERIFY(!c.CaptionShown());
    c.Compose(d.Plane(), c.Whole(), frame);
    QCOMPARE(d.At(80, 85), 0u);
  }

  // "Below Image" under a picture that fills the screen's height (a 4:3 photo on a wide
  // screen): the caption is drawn over the picture's lower edge, never below the screen.
  // The show and the video export both compose through here.
  void captionBelowAFullHeightPictureStaysOnTheScreen() {
    constexpr int kW = 160, kH = 100;
    ScreenCompositor c;
    c.Resize(kW, kH);
    c.FrameSized(120, kH);
    const Rect shown = c.ShowCaption(Stamp(20, 10, 0xffffffffu), {1, 0, 0}, kH);
    QCOMPARE(shown, (Rect{70, 80, 90, 90}));
    Display d(kW, kH);
    c.Compose(d.Plane(), c.Whole(), FilledBitmap(120, kH, 0x00000000));
    QCOMPARE(d.At(80, 85), 0x00ffffffu);
  }

  // A caption at twice the density: placed in the window's units, drawn in pixels.
  void captionIsPlacedInTheWindowsUnits() {
    ScreenCompositor c;
    c.Resize(320, 200, 2.0);
    auto stamp = std::make_shared<CaptionStamp>(*Stamp(40, 20, 0xffffffffu));
    stamp->scale = 2.0;
    stamp->textWidth = 20;
    stamp->textHeight = 10;
    QCOMPARE(c.ShowCaption(stamp, {5, 12, 7}, 0), (Rect{24, 14, 64, 34}));
  }

  void tiledBackgroundPicture() {
    ScreenCompositor c;
    c.Resize(50, 40);
    c.SetColor(kBackground);
    Display tile(8, 6);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) std::memset(tile.bytes.data() + (y * 8 + x) * 4, x * 30 + y, 4);
    const ConstPixelPlane plane = tile.View();
    c.SetBackgroundPicture(&plane, bmTiled);
    Display d(50, 40);
    c.Compose(d.Plane(), {3, 5, 47, 33}, Bitmap());
    for (int y = 5; y < 33; ++y)
      for (int x = 3; x < 47; ++x) QCOMPARE(d.At(x, y), tile.At(x % 8, y % 6));
    QCOMPARE(d.At(2, 5), 0x005a5a5au);  // outside the area: untouched
  }
};

QTEST_GUILESS_MAIN(ScreenCompositorTest)
#include "ScreenCompositorTest.moc"
