#include <QtTest>
#include <algorithm>
#include <vector>

#include "EffectsTestUtil.h"
#include "base/Random.h"
#include "effects/StretchCopy.h"

using namespace dorix;
using namespace dorix::test;

namespace {

// Straight from the rule: destination pixel k of n takes source pixel k * m / n, the
// order reversed when exactly one of the two extents runs backwards.
struct Axis {
  int64_t first, count;
  bool backwards;
};
Axis AxisOf(int a, int b) {
  return {std::min(a, b), std::abs(int64_t{b} - a), b < a};
}

Rect NaiveStretch(PixelPlane dst, const Rect& d, ConstPixelPlane src, const Rect& s, const Rect& clip) {
  const Axis dx = AxisOf(d.left, d.right), dy = AxisOf(d.top, d.bottom);
  const Axis sx = AxisOf(s.left, s.right), sy = AxisOf(s.top, s.bottom);
  Rect written{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  if (dx.count == 0 || dy.count == 0 || sx.count == 0 || sy.count == 0) return {};
  for (int64_t j = 0; j < dy.count; ++j) {
    const int64_t y = dy.first + j;
    const int64_t jj = dy.backwards != sy.backwards ? dy.count - 1 - j : j;
    const int64_t fromY = sy.first + jj * sy.count / dy.count;
    if (y < 0 || y >= dst.height || y < clip.top || y >= clip.bottom || fromY < 0 || fromY >= src.height)
      continue;
    for (int64_t i = 0; i < dx.count; ++i) {
      const int64_t x = dx.first + i;
      const int64_t ii = dx.backwards != sx.backwards ? dx.count - 1 - i : i;
      const int64_t fromX = sx.first + ii * sx.count / dx.count;
      if (x < 0 || x >= dst.width || x < clip.left || x >= clip.right || fromX < 0 || fromX >= src.width)
        continue;
      const uint8_t* p = src.Row(static_cast<int>(fromY)) + fromX * src.bytesPerPixel;
      uint8_t* q = dst.Row(static_cast<int>(y)) + x * dst.bytesPerPixel;
      q[0] = p[0], q[1] = p[1], q[2] = p[2];
      if (dst.bytesPerPixel == 4) q[3] = 0xff;
      written = {std::min<int>(written.left, x), std::min<int>(written.top, y),
                 std::max<int>(written.right, x + 1), std::max<int>(written.bottom, y + 1)};
    }
  }
  return written.left == INT_MAX ? Rect{} : written;
}

// A plane over its own storage, 24 or 32 bits, rows packed tightly so that reading
// past a row's end would run off the buffer under the sanitizer.
struct OwnedPlane {
  std::vector<uint8_t> bytes;
  PixelPlane plane;
  OwnedPlane(int w, int h, int bpp, uint64_t seed) : bytes(static_cast<size_t>(w) * h * bpp) {
    Random r(seed);
    for (auto& b : bytes) b = static_cast<uint8_t>(r(256));
    plane = {bytes.data(), w, h, static_cast<size_t>(w) * bpp, bpp};
  }
  ConstPixelPlane View() const {
    return {plane.data, plane.width, plane.height, plane.stride, plane.bytesPerPixel};
  }
};

Rect RandomRect(Random& r, int w, int h) {
  // Edges well outside the plane and in either order: slides and folds use both.
  return {r(3 * w) - w, r(3 * h) - h, r(3 * w) - w, r(3 * h) - h};
}

}  // namespace

Q_DECLARE_METATYPE(StretchCopier::Gather)

class StretchCopyTest : public QObject {
  Q_OBJECT

 private slots:
  // Both ways of gathering, on planes narrow enough for every edge case to come up
  // often and wide enough for a row to take many runs of the widest gather (whose
  // window of 128 source bytes holds anything from one to 21 destination pixels).
  void matchesNaiveMapping_data() {
    QTest::addColumn<int>("srcBpp");
    QTest::addColumn<int>("dstBpp");
    QTest::addColumn<StretchCopier::Gather>("gather");
    QTest::addColumn<int>("widest");
    const struct {
      const char* name;
      int srcBpp, dstBpp;
    } kinds[] = {{"24 to 24", 3, 3}, {"24 to 32", 3, 4}, {"32 to 24", 4, 3}};
    for (const auto& k : kinds)
      for (auto [gather, name] : {std::pair{StretchCopier::Gather::Widest, "widest"},
                                  std::pair{StretchCopier::Gather::PixelByPixel, "pixel by pixel"}}) {
        QTest::addRow("%s, %s, narrow", k.name, name) << k.srcBpp << k.dstBpp << gather << 24;
        QTest::addRow("%s, %s, wide", k.name, name) << k.srcBpp << k.dstBpp << gather << 400;
      }
  }
  void matchesNaiveMapping() {
    QFETCH(int, srcBpp);
    QFETCH(int, dstBpp);
    QFETCH(StretchCopier::Gather, gather);
    QFETCH(int, widest);
    Random r(20240601);
    StretchCopier copier(gather);
    const int tallest = widest > 100 ? 4 : 16;
    for (int round = 0; round < 1500; ++round) {
      const int sw = 1 + r(widest), sh = 1 + r(tallest), dw = 1 + r(widest), dh = 1 + r(tallest);
      const OwnedPlane src(sw, sh, srcBpp, round);
      OwnedPlane fast(dw, dh, dstBpp, 1000 + round), slow = fast;
      fast.plane.data = fast.bytes.data();
      slow.plane.data = slow.bytes.data();
      Rect d = RandomRect(r, dw, dh), s = RandomRect(r, sw, sh);
      if (round % 3 == 0) s = {0, 0, sw, sh};  // whole-picture sources are the common case
      if (round % 5 == 0) d = {d.left, d.top, d.left + s.width(), d.top + s.height()};  // unscaled
      const Rect clip = round % 4 == 0 ? RandomRect(r, dw, dh) : StretchCopier::kNoClip;
      const Rect clipN{std::min(clip.left, clip.right), std::min(clip.top, clip.bottom),
                       std::max(clip.left, clip.right), std::max(clip.top, clip.bottom)};
      const Rect reach = copier.Reach(dw, dh, d, sw, sh, s, clipN);
      const Rect got = copier.Copy(fast.plane, d, src.View(), s, clipN);
      const Rect want = NaiveStretch(slow.plane, d, src.View(), s, clipN);
      QCOMPARE(got, want);
      QCOMPARE(reach, want);
      if (fast.bytes != slow.bytes)
        QFAIL(qPrintable(QString("round %1: d=(%2,%3,%4,%5) s=(%6,%7,%8,%9)")
                             .arg(round)
                             .arg(d.left)
                             .arg(d.top)
                             .arg(d.right)
                             .arg(d.bottom)
                             .arg(s.left)
                             .arg(s.top)
                             .arg(s.right)
                             .arg(s.bottom)));
    }
  }

  void mirrorsWhenOneExtentRunsBackwards() {
    const Bitmap src = NoiseBitmap(4, 1, 3);
    Bitmap dst(4, 1);
    StretchCopier copier;
    copier.Copy(PlaneOf(dst), {4, 0, 0, 1}, PlaneOf(src), {0, 0, 4, 1});
    for (int x = 0; x < 4; ++x) QVERIFY(SamePixel(dst, x, 0, src, 3 - x, 0));
    // Both backwards: no mirror at all.
    copier.Copy(PlaneOf(dst), {4, 0, 0, 1}, PlaneOf(src), {4, 0, 0, 1});
    QCOMPARE(dst, src);
  }

  void emptyExtentsWriteNothing() {
    const Bitmap src = NoiseBitmap(8, 8, 4);
    Bitmap dst = FilledBitmap(8, 8, 0x123456);
    const Bitmap before = dst;
    StretchCopier copier;
    QVERIFY(copier.Copy(PlaneOf(dst), {3, 0, 3, 8}, PlaneOf(src), {0, 0, 8, 8}).isEmpty());
    QVERIFY(copier.Copy(PlaneOf(dst), {0, 0, 8, 8}, PlaneOf(src), {2, 0, 2, 8}).isEmpty());
    QVERIFY(copier.Copy(PlaneOf(dst), {0, 0, 8, 8}, PlaneOf(src), {8, 0, 16, 8}).isEmpty());
    QCOMPARE(dst, before);
  }
};

QTEST_APPLESS_MAIN(StretchCopyTest)
#include "StretchCopyTest.moc"
