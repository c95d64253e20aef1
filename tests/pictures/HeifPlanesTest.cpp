// HEIF's planes into RGB, over every matrix, range, chroma layout and depth the
// decoder takes. libheif 1.15 hands the encoders' pictures here back as RGB planes,
// so the conversions are tried on planes made by hand: four colour patches coded with
// H.273's own equations (written out here, apart from the decoder's fixed point) must
// come back as the colours they were made from.
#include <QtTest>
#include <cmath>
#include <vector>

#include "media/Decoders.h"
#include "media/HeifPlanes.h"

using namespace dorix;

namespace {

struct Rgb {
  int r, g, b;
};
// Two rows of four patches, each two pixels wide and high, so that a chroma sample of
// any layout covers one patch only and one taken from the wrong place shows.
const Rgb kPatches[8] = {{220, 40, 40}, {40, 200, 60},   {30, 60, 210}, {240, 230, 60},
                         {90, 20, 160}, {250, 250, 250}, {10, 10, 10},  {128, 140, 90}};
constexpr int kWidth = 8, kHeight = 4;

const Rgb& PatchAt(int x, int y) {
  return kPatches[(y / 2) * 4 + x / 2];
}

// Display P3's primaries, for the chromaticity-derived matrices; their luma weights are
// 0.2290 (red) and 0.0793 (blue).
constexpr Chromaticities kP3{0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290};

struct Coefficients {
  const char* name;
  int code;
  double kr, kb;  // for the YCbCr matrices
};
const Coefficients kMatrices[] = {
    {"BT.709", 1, 0.2126, 0.0722},
    {"unspecified", 2, 0.299, 0.114},
    {"FCC", 4, 0.30, 0.11},
    {"BT.470 B/G", 5, 0.299, 0.114},
    {"BT.601", 6, 0.299, 0.114},
    {"SMPTE 240M", 7, 0.212, 0.087},
    {"BT.2020", 9, 0.2627, 0.0593},
    {"BT.2020 constant", 10, 0.2627, 0.0593},
    {"derived from P3", 12, 0.2290, 0.0793},
    {"identity (GBR)", 0, 0, 0},
    {"YCgCo", 8, 0, 0},
};

// A plane of 8 or 16 bits a sample, as libheif lays them out.
struct TestPlane {
  int width, height, bits;
  std::vector<uint8_t> bytes;
  TestPlane(int w, int h, int depth) : width(w), height(h), bits(depth), bytes(size_t(w * h * Bytes())) {}
  int Bytes() const { return bits > 8 ? 2 : 1; }
  void Set(int x, int y, int v) {
    uint8_t* p = bytes.data() + (y * width + x) * Bytes();
    p[0] = uint8_t(v);
    if (bits > 8) p[1] = uint8_t(v >> 8);
  }
  Plane View() const { return {bytes.data(), width * Bytes(), bits, width, height}; }
};

int Quantize(double v, int bits, bool fullRange, bool chroma) {
  const double n = std::pow(2.0, bits - 8);
  if (fullRange) return int(std::lround(((1 << bits) - 1) * v + (chroma ? (1 << (bits - 1)) : 0)));
  return int(std::lround(((chroma ? 224 : 219) * v + (chroma ? 128 : 16)) * n));
}

// The three coded samples of a colour: H.273's equations for the matrix.
std::array<int, 3> Code(const Rgb& c, const Coefficients& m, int bits, bool fullRange) {
  const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  if (m.code == 0)  // G, B, R, each coded as luma
    return {Quantize(g, bits, fullRange, false), Quantize(b, bits, fullRange, false),
            Quantize(r, bits, fullRange, false)};
  if (m.code == 8)
    return {Quantize(0.25 * r + 0.5 * g + 0.25 * b, bits, fullRange, false),
            Quantize(-0.25 * r + 0.5 * g - 0.25 * b, bits, fullRange, true),
            Quantize(0.5 * r - 0.5 * b, bits, fullRange, true)};
  const double y = m.kr * r + (1 - m.kr - m.kb) * g + m.kb * b;
  return {Quantize(y, bits, fullRange, false), Quantize((b - y) / (2 * (1 - m.kb)), bits, fullRange, true),
          Quantize((r - y) / (2 * (1 - m.kr)), bits, fullRange, true)};
}

}  // namespace

class HeifPlanesTest : public QObject {
  Q_OBJECT

 private slots:
  void everyMatrixRangeAndLayout_data() {
    QTest::addColumn<int>("matrix");  // index into kMatrices
    QTest::addColumn<bool>("fullRange");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("bits");
    const std::pair<PlaneLayout, const char*> layouts[] = {{PlaneLayout::Chroma420, "4:2:0"},
                                                           {PlaneLayout::Chroma422, "4:2:2"},
                                                           {PlaneLayout::Chroma444, "4:4:4"}};
    for (size_t m = 0; m < std::size(kMatrices); ++m)
      for (const bool full : {true, false})
        for (const auto& [layout, layoutName] : layouts)
          for (const int bits : {8, 10})
            QTest::addRow("%s, %s range, %s, %d-bit", kMatrices[m].name, full ? "full" : "limited",
                          layoutName, bits)
                << int(m) << full << int(layout) << bits;
  }
  void everyMatrixRangeAndLayout() {
    QFETCH(int, matrix);
    QFETCH(bool, fullRange);
    QFETCH(int, layout);
    QFETCH(int, bits);
    const Coefficients& m = kMatrices[matrix];
    const auto chroma = PlaneLayout(layout);
    const int cw = chroma == PlaneLayout::Chroma444 ? kWidth : kWidth / 2;
    const int ch = chroma == PlaneLayout::Chroma420 ? kHeight / 2 : kHeight;
    TestPlane y(kWidth, kHeight, bits), cb(cw, ch, bits), cr(cw, ch, bits);
    for (int py = 0; py < kHeight; ++py)
      for (int px = 0; px < kWidth; ++px) {
        const std::array<int, 3> coded = Code(PatchAt(px, py), m, bits, fullRange);
        y.Set(px, py, coded[0]);
        const int sx = cw == kWidth ? px : px / 2, sy = ch == kHeight ? py : py / 2;
        cb.Set(sx, sy, coded[1]);
        cr.Set(sx, sy, coded[2]);
      }
    const ColorMatrix colorMatrix = MatrixOfCoefficients(m.code, fullRange, kP3);
    const PlaneRows<uint8_t> rows(chroma, {y.View(), cb.View(), cr.View(), Plane{}}, colorMatrix, false);
    QCOMPARE(rows.Width(), kWidth);
    QCOMPARE(rows.Height(), kHeight);
    // Deep pictures are shrunk in 16 bits: the same colours at 257 times the value.
    const PlaneRows<uint16_t> deep(chroma, {y.View(), cb.View(), cr.View(), Plane{}}, colorMatrix, false);
    std::vector<uint8_t> out(kWidth * 3);
    std::vector<uint16_t> deepOut(kWidth * 3);
    for (int py = 0; py < kHeight; ++py) {
      rows.Row(py, out.data());
      deep.Row(py, deepOut.data());
      for (int px = 0; px < kWidth; ++px) {
        const Rgb& c = PatchAt(px, py);
        const int want[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k) {
          const int got = out[size_t(px * 3 + k)], gotDeep = deepOut[size_t(px * 3 + k)];
          QVERIFY2(
              std::abs(got - want[k]) <= 2,
              qPrintable(QString("pixel %1, sample %2: %3, not %4").arg(px).arg(k).arg(got).arg(want[k])));
          QVERIFY2(std::abs(gotDeep - want[k] * 257) <= 2 * 257,
                   qPrintable(QString("pixel %1, sample %2 deep: %3, not %4")
                                  .arg(px)
                                  .arg(k)
                                  .arg(gotDeep)
                                  .arg(want[k] * 257)));
        }
      }
    }
  }

  // Grey pictures (luma alone, in either range) and RGB planes, with an alpha plane.
  void greyRgbAndAlpha_data() {
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("fullRange");
    QTest::addColumn<int>("bits");
    QTest::newRow("grey, full range") << int(PlaneLayout::Grey) << true << 8;
    QTest::newRow("grey, limited range") << int(PlaneLayout::Grey) << false << 8;
    QTest::newRow("grey, 12-bit") << int(PlaneLayout::Grey) << true << 12;
    QTest::newRow("rgb") << int(PlaneLayout::Rgb) << true << 8;
    QTest::newRow("rgb, 10-bit") << int(PlaneLayout::Rgb) << true << 10;
  }
  void greyRgbAndAlpha() {
    QFETCH(int, layout);
    QFETCH(bool, fullRange);
    QFETCH(int, bits);
    const bool grey = PlaneLayout(layout) == PlaneLayout::Grey;
    TestPlane p0(kWidth, kHeight, bits), p1(kWidth, kHeight, bits), p2(kWidth, kHeight, bits),
        alpha(kWidth, kHeight, 8);
    for (int py = 0; py < kHeight; ++py)
      for (int px = 0; px < kWidth; ++px) {
        const Rgb& c = PatchAt(px, py);
        p0.Set(px, py, Quantize((grey ? c.g : c.r) / 255.0, bits, fullRange, false));
        p1.Set(px, py, Quantize(c.g / 255.0, bits, fullRange, false));
        p2.Set(px, py, Quantize(c.b / 255.0, bits, fullRange, false));
        alpha.Set(px, py, px * 32);
      }
    ColorMatrix matrix;
    matrix.fullRange = fullRange;
    const PlaneRows<uint8_t> rows(PlaneLayout(layout), {p0.View(), p1.View(), p2.View(), alpha.View()},
                                  matrix, true);
    std::vector<uint8_t> out(kWidth * 4);
    rows.Row(3, out.data());
    for (int px = 0; px < kWidth; ++px) {
      const Rgb& c = PatchAt(px, 3);
      const int want[4] = {grey ? c.g : c.r, c.g, grey ? c.g : c.b, px * 32};
      for (int k = 0; k < 4; ++k)
        QVERIFY2(std::abs(out[size_t(px * 4 + k)] - want[k]) <= 1,
                 qPrintable(QString("pixel %1, sample %2: %3, not %4")
                                .arg(px)
                                .arg(k)
                                .arg(out[size_t(px * 4 + k)])
                                .arg(want[k])));
    }
  }

  // Planes that do not cover the picture are refused, not read past their ends.
  void shortPlanesAreRefused_data() {
    QTest::addColumn<int>("chromaWidth");
    QTest::addColumn<int>("chromaHeight");
    QTest::addColumn<bool>("refused");
    QTest::newRow("4:2:0 as it should be") << kWidth / 2 << kHeight / 2 << false;
    QTest::newRow("chroma too narrow") << kWidth / 2 - 1 << kHeight / 2 << true;
    QTest::newRow("chroma too low") << kWidth / 2 << 0 << true;
  }
  void shortPlanesAreRefused() {
    QFETCH(int, chromaWidth);
    QFETCH(int, chromaHeight);
    QFETCH(bool, refused);
    const TestPlane y(kWidth, kHeight, 8), c(std::max(chromaWidth, 1), std::max(chromaHeight, 1), 8);
    Plane chroma = c.View();
    chroma.width = chromaWidth, chroma.height = chromaHeight;
    QString error;
    try {
      const PlaneRows<uint8_t> rows(PlaneLayout::Chroma420, {y.View(), chroma, chroma, Plane{}},
                                    ColorMatrix{}, false);
    } catch (const PictureError& e) {
      error = e.what();
    }
    QCOMPARE(error, refused ? QString("HEIF error: the picture could not be decoded") : QString());
  }
};

QTEST_GUILESS_MAIN(HeifPlanesTest)
#include "HeifPlanesTest.moc"
