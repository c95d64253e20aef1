// Every style's frames, pixel for pixel, against fingerprints of the frames as they were
// drawn when the styles' rules were checked. The drawing code is tuned for speed again
// and again; any tuning that moves a single byte of any frame fails here, with the style
// named.
#include <QtTest>
#include <cstdint>
#include <vector>

#include "EffectsTestUtil.h"
#include "base/Random.h"
#include "effects/FrameRenderer.h"

using namespace dorix;
using namespace dorix::test;

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// FNV-1a, 64 bits: small, and every byte moves the result.
class Fingerprint {
 public:
  void Add(const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      value_ ^= data[i];
      value_ *= 0x100000001b3ULL;
    }
  }
  void Add(int v) {
    const auto u = static_cast<uint32_t>(v);
    const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                              static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
    Add(bytes, 4);
  }
  void Add(const Rect& r) {
    Add(r.left);
    Add(r.top);
    Add(r.right);
    Add(r.bottom);
  }
  uint64_t Value() const { return value_; }

 private:
  uint64_t value_ = 0xcbf29ce484222325ULL;
};

// A landscape and a portrait picture of odd sizes (row ends that are not whole words,
// extents that do not halve evenly), at the progress values where the styles change
// shape: the first and last steps, both sides of half-way, and the snap of a coarse step.
struct Case {
  int progress;
  int step;
};
constexpr Case kCases[] = {{1, 4}, {13, 4}, {37, 4}, {50, 4}, {64, 4}, {88, 4}, {99, 4}, {93, 10}};
constexpr int kSizes[][2] = {{123, 77}, {58, 91}};

uint64_t StyleFingerprint(int style) {
  Fingerprint f;
  for (const auto& size : kSizes) {
    const int w = size[0], h = size[1];
    const Bitmap oldImage = NoiseBitmap(w, h, 1000 + w), newImage = NoiseBitmap(w, h, 2000 + h);
    FrameRenderer renderer;
    Random random(static_cast<uint64_t>(style) * 7919 + w);
    Bitmap screen(w, h);
    for (const Case& c : kCases) {
      std::vector<Rect> extras;
      FrameHooks hooks;
      hooks.invalidate = [&](const Rect& r) { extras.push_back(r); };
      const FrameOutcome out =
          renderer.Render(style, c.progress, c.step, oldImage, newImage, screen, random, hooks);
      for (int y = 0; y < h; ++y) f.Add(screen.Row(y), static_cast<size_t>(w) * 3);
      f.Add(out.changed);
      f.Add(out.composed ? 1 : 0);
      for (const Rect& r : extras) f.Add(r);
    }
  }
  return f.Value();
}

// The fingerprint of styles 1..127, in order.
constexpr uint64_t kFingerprints[127] = {
    0xde21cddb8121a8c7ULL, 0x5830705100e7aa1eULL, 0xb42c226140a15e7aULL, 0x3c4138d991637eaaULL,
    0x9b14fb54151a1fb6ULL, 0x716cbc28d31baed0ULL, 0xf7e66c3223c986d2ULL, 0xa7639d4dc2f34c2eULL,
    0x04de6f4b2887e39cULL, 0xf95054b6fd44d156ULL, 0x0956a7faca76232bULL, 0xe38c668e1fec9238ULL,
    0xaed093575eb90676ULL, 0xe3d9e24b4a166358ULL, 0xb91a0045106118cdULL, 0x54261f5bbc3ed0f9ULL,
    0x321317c0c556f684ULL, 0x0acd1c30fa69132eULL, 0x6a6450d6b91813deULL, 0x0caa807da44803dcULL,
    0xf747e701cea608f5ULL, 0x9ef11a974b08860fULL, 0x2129ebc43b455086ULL, 0xab236c1e9fc20c49ULL,
    0x55317d5cf13a6334ULL, 0x6308840a2ab645dcULL, 0x53c870a201146158ULL, 0x8521b64d6a56187aULL,
    0x3054db1e633ce63aULL, 0xc38acd7ae241c636ULL, 0x1a5ce9409dd9592dULL, 0x6e1cbd0391d4e4e0ULL,
    0x9cfec3c4cee139d4ULL, 0x44eb4c02a2193aceULL, 0xb667bddc6ea39dcdULL, 0x41524480c62a99e0ULL,
    0xf7f27aa01b040cf9ULL, 0x0c1f049018c0a3e5ULL, 0xfdb6d42af53e19a3ULL, 0x0d8180838d2d23b3ULL,
    0xf426b5fcfaf8ab83ULL, 0x97e7961ddd2e8a27ULL, 0x194ba10832809ee7ULL, 0x5b3fc179ebab9eceULL,
    0xa1751d55d9b159a5ULL, 0xb9ec7654f9755e94ULL, 0x89103a0fc03e60cfULL, 0x99c35c86216d6c44ULL,
    0x36b08ecf57c19dffULL, 0xb2faf367136f0036ULL, 0xf566a6bff2869190ULL, 0xf036b6106a31c218ULL,
    0xb800ededfe3538afULL, 0x4bb7d56a497a3582ULL, 0xff16ba37bba044aeULL, 0x182a0996021501a2ULL,
    0x0920384d29b721fcULL, 0xc97fe010a009fadeULL, 0xd42965241ba1d2fbULL, 0xa3eb89f93032fdd7ULL,
    0x6ffe38350b2c4521ULL, 0x7a60155658c225eeULL, 0x9ed291f16d2cb110ULL, 0x92bb099d049a5907ULL,
    0xaf5dccef62ae030fULL, 0x38b18192f1f21912ULL, 0xb3cfd70888428978ULL, 0x53bac1a7559b5dceULL,
    0xce40463f1d0987bdULL, 0x1f71831075db775bULL, 0x33d098cdd94b3e76ULL, 0xfa8e4bf4b21215c5ULL,
    0x66da9915a33085cdULL, 0x9b03485634d9abaaULL, 0xd76dc59c07c15f32ULL, 0xd4e738708f17311dULL,
    0xfe04d3dd59870b31ULL, 0x9faac65dfa9eca53ULL, 0x419879347f8d8c49ULL, 0xe406c57cd6285049ULL,
    0xc4e15f2c4a313c6dULL, 0xb6bb4ed2adf585e2ULL, 0x9abe789d8f228fffULL, 0x2aedd44b68cb7c80ULL,
    0xf92c6ca6a5421097ULL, 0x24147c2f3ba6848eULL, 0xf0b828110094de40ULL, 0xe4c18ec7e249cabfULL,
    0xcc170185b25e7225ULL, 0x5780341d2b387e43ULL, 0x00894225a3a3cfdbULL, 0x62547e3be6cecbc8ULL,
    0xc2fca43377ecbd24ULL, 0xed4aeb52d1609252ULL, 0x3f7960d9dcc69859ULL, 0x00be165d82e9718cULL,
    0xfc0a90cdc8badab8ULL, 0x5cf41ef717b235ceULL, 0x07684511850dcf13ULL, 0x4302f97b7e0af318ULL,
    0x61cffe987bfe3debULL, 0x400a94fec73ea2b6ULL, 0xd767742abde05d68ULL, 0xc0da719bea1d2677ULL,
    0x663d2be4c9ef7728ULL, 0x2a9a8a23c1ca1dfdULL, 0x46185542c580dc61ULL, 0x6b8be911a17e9263ULL,
    0xfd80cbb2212b4cb2ULL, 0x59e17a1dd2dba289ULL, 0x610069b15c1f25f0ULL, 0x7f1da3b4991ed5f3ULL,
    0x3e791cb572c5a0bbULL, 0xab64661c1acb9530ULL, 0xa399305091b36636ULL, 0x0d37800ef85f6e21ULL,
    0x437699b52dc4876aULL, 0x0bbc4ec2b972f4dcULL, 0x0ff12bdc34fc38c4ULL, 0x56ca8a61054b39b1ULL,
    0x884baf2029073975ULL, 0xdb51503d584e708fULL, 0xb64bb2f618653fdbULL, 0x1dad82aa04128567ULL,
    0x7692ed31937de27eULL, 0x14f1209fe3f1e7f0ULL, 0x0a50026f43967f8dULL,
};

}  // namespace

class StyleFramesTest : public QObject {
  Q_OBJECT

 private slots:
  void everyStyleDrawsItsKnownFrames() {
    int wrong = 0;
    for (int style = 1; style <= 127; ++style) {
      const uint64_t got = StyleFingerprint(style);
      if (got == kFingerprints[style - 1]) continue;
      qWarning("style %d draws other frames (fingerprint 0x%016llx)", style,
               static_cast<unsigned long long>(got));
      ++wrong;
    }
    QCOMPARE(wrong, 0);
  }

  // A frame drawn over the last one of its run redraws only what changed; it must be
  // the frame drawn from scratch, whichever way the run goes: forwards in small and
  // coarse steps, in reverse, and jumping back and forth as a caller in manual mode may.
  void framesAfterTheLastAreTheFramesFromScratch_data() {
    QTest::addColumn<std::vector<int>>("run");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("reverse");
    std::vector<int> by4, by10;
    for (int p = 0; p <= 100; p += 4) by4.push_back(p);
    for (int p = 0; p <= 100; p += 10) by10.push_back(p);
    QTest::newRow("forwards, step 4") << by4 << 4 << false;
    QTest::newRow("forwards, step 10") << by10 << 10 << false;
    QTest::newRow("reverse, step 10") << std::vector<int>(by10.rbegin(), by10.rend()) << 10 << true;
    QTest::newRow("back and forth") << std::vector<int>{37, 13, 50, 99, 1, 64, 88, 88, 60, 100, 30} << 4
                                    << false;
  }
  void framesAfterTheLastAreTheFramesFromScratch() {
    QFETCH(std::vector<int>, run);
    QFETCH(int, step);
    QFETCH(bool, reverse);
    for (const auto& size : kSizes) {
      const int w = size[0], h = size[1];
      const Bitmap oldImage = NoiseBitmap(w, h, 3), newImage = NoiseBitmap(w, h, 4);
      for (int style = 1; style <= 127; ++style) {
        FrameRenderer following, fresh;
        Random r1(style), r2(style);
        Bitmap kept(w, h);
        for (int p : run) {
          following.RenderRun(style, p, step, reverse, oldImage, newImage, kept, r1, {},
                              FrameStart::AfterLastFrame);
          Bitmap alone(w, h);
          fresh.RenderRun(style, p, step, reverse, oldImage, newImage, alone, r2);
          if (!(kept == alone))
            QFAIL(qPrintable(QString("style %1 at %2, %3x%4").arg(style).arg(p).arg(w).arg(h)));
        }
      }
    }
  }
};

QTEST_APPLESS_MAIN(StyleFramesTest)
#include "StyleFramesTest.moc"
