// The renderer and the saver's own driver run one slide sequence: with one seed, the
// same pictures, effects and directions, slide after slide, and the same picture
// chosen ahead; with effects that draw nothing while they run, exactly what a bare
// SlideSequence of that seed chooses.
#include <QApplication>
#include <QtTest>
#include <memory>
#include <tuple>

#include "Fixtures.h"
#include "PhotoFixtures.h"
#include "export/QtShowMedia.h"
#include "export/ShowRenderer.h"
#include "media/Decoders.h"
#include "platform/Module.h"
#include "runtime/ScreenSlidePlayer.h"
#include "show/EffectSurface.h"
#include "show/SlideSequence.h"
#include "support/TestSupport.h"

using namespace dorix;
using dorix::test::Scratch;

namespace {

// picture, effect, reverse, the picture chosen ahead
using Slide = std::tuple<std::string, int, bool, std::string>;

std::string AheadOf(const SlideSequence& sequence) {
  return sequence.Ahead() ? sequence.Ahead()->CurrentPicture : std::string();
}

std::string Picture(const Scratch& dir, const std::string& name, QColor color) {
  QImage image(160, 120, QImage::Format_RGB32);
  image.fill(color);
  const std::string path = dir.Path(name);
  image.save(QString::fromStdString(path), "BMP");
  return path;
}

// One picture of each kind, each of one colour: a large JPEG of another shape than the
// screen, a small GIF, a tall bitmap and an icon, in the order that has each follow a
// picture of another size.
struct Mixed {
  std::string path;
  QColor color;
  QSize size;
};
std::vector<Mixed> MixedPictures(const Scratch& dir) {
  const auto solid = [](QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
  };
  std::vector<Mixed> pictures{
      {dir.Path("big.jpg"), Qt::red, {900, 500}},    {dir.Path("small.gif"), Qt::green, {40, 30}},
      {dir.Path("tall.bmp"), Qt::yellow, {60, 200}}, {dir.Path("dot.ico"), Qt::magenta, {32, 32}},
      {dir.Path("wide.png"), Qt::cyan, {1000, 300}}, {dir.Path("small.webp"), QColor(255, 128, 0), {50, 70}}};
  dir.Write("big.jpg", test::MakeJpeg(ImageToBitmap(solid(pictures[0].size, pictures[0].color))));
  test::GifRecipe gif{40, 30, {Qt::green, Qt::black}, 0, {}};
  gif.frames.push_back({0, 0, 40, 30, false, {}, -1, std::vector<uint8_t>(40 * 30, 0)});
  dir.Write("small.gif", test::MakeGif(gif));
  dir.Write("tall.bmp", test::MakeBmp(solid(pictures[2].size, pictures[2].color)));
  dir.Write(
      "dot.ico",
      test::MakeIcon({solid(pictures[3].size, pictures[3].color).convertToFormat(QImage::Format_ARGB32)}));
  // Today's kinds, which the decoders shrink into the screen as they load them.
  dir.Write(
      "wide.png",
      test::MakePng(solid(pictures[4].size, pictures[4].color).convertToFormat(QImage::Format_RGBA8888)));
  dir.Write(
      "small.webp",
      test::MakeWebp(solid(pictures[5].size, pictures[5].color).convertToFormat(QImage::Format_RGBA8888)));
  return pictures;
}

bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 &&
         std::abs(a.blue() - b.blue()) < 16;
}

// Where a colour shows on the screen: the bounding box of its pixels.
template <typename PixelAt>
QRect Extent(int width, int height, QColor color, PixelAt pixelAt) {
  QRect box;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (Near(pixelAt(x, y), color)) box |= QRect(x, y, 1, 1);
  return box;
}

// Within two pixels each way: the show frames a picture one pixel in.
bool SamePlace(const QRect& a, const QRect& b) {
  return std::abs(a.left() - b.left()) <= 2 && std::abs(a.top() - b.top()) <= 2 &&
         std::abs(a.right() - b.right()) <= 2 && std::abs(a.bottom() - b.bottom()) <= 2;
}

}  // namespace

class ShowRendererTest : public QObject {
  Q_OBJECT

 private slots:
  void choosesAsTheSaversDriver_data() {
    QTest::addColumn<bool>("randomImage");
    QTest::addColumn<QList<int>>("effects");
    QTest::addColumn<bool>("plain");  // no effect draws from the generator while it runs
    QTest::newRow("shuffled, plain effects") << true << QList<int>{5, 22, 40, 53} << true;
    QTest::newRow("shuffled, random effects") << true << QList<int>{65, 101, 127} << false;
    QTest::newRow("in order") << false << QList<int>{12, 30, 118} << true;
  }
  void choosesAsTheSaversDriver() {
    QFETCH(bool, randomImage);
    QFETCH(QList<int>, effects);
    QFETCH(bool, plain);
    Scratch dir;
    SaverContext ctx;
    ctx.Location.ExeDir = dir.Path();
    SaverSetting& s = ctx.Setting;
    s.PictureList = {Picture(dir, "a.bmp", Qt::red), Picture(dir, "b.bmp", Qt::green),
                     Picture(dir, "c.bmp", Qt::blue), Picture(dir, "d.bmp", Qt::yellow)};
    s.RandomImage = randomImage;
    s.AllowReverseTransition = true;
    s.EffectSpeed = 1;
    s.EnabledTransitions.reset();
    for (int e : effects) s.EnabledTransitions.set(static_cast<size_t>(e));
    constexpr int kSlides = 12;
    constexpr uint64_t kSeed = 2024;

    std::vector<Slide> saver;
    {
      QWidget window;
      window.resize(320, 240);
      ScreenSlidePlayer driver(ctx, &window, nullptr, nullptr, nullptr, ShowMode::Show());
      // The test steps the show itself: a timer without interval is never started again.
      driver.SlideTimer.stop();
      driver.SlideTimer.setInterval(0);
      driver.Rng().Seed(kSeed);
      for (int i = 0; i < kSlides; ++i) {
        driver.NextPicture();
        driver.BeginSlide();
        saver.emplace_back(driver.CurrentPicture(), driver.Surface()->Style(), driver.Surface()->Reverse(),
                           AheadOf(driver.Sequence()));
        QTRY_VERIFY(!driver.Surface()->Running());
      }
    }

    QtShowMedia media(s, 320, 240);
    ShowRenderer show(s, media, kSeed, 320, 240);
    std::vector<Slide> exported;
    for (int i = 0; i < kSlides; ++i) {
      QVERIFY(show.BeginSlide());
      exported.emplace_back(show.CurrentPicture(), show.Style(), show.Reverse(), AheadOf(show.Sequence()));
      int steps = 0;
      while (!show.Step()) ++steps;
      QCOMPARE(steps + 1, 10);  // speed 1: ten steps of 10 %
    }
    for (int i = 0; i < kSlides; ++i) {
      QCOMPARE(std::get<0>(exported[i]), std::get<0>(saver[i]));
      QCOMPARE(std::get<1>(exported[i]), std::get<1>(saver[i]));
      QCOMPARE(std::get<2>(exported[i]), std::get<2>(saver[i]));
      QCOMPARE(std::get<3>(exported[i]), std::get<3>(saver[i]));
    }
    if (!plain) return;
    SlideSequence bare(kSeed);
    bool reverse = false;
    for (int i = 0; i < kSlides; ++i) {
      bare.Advance(s.PictureList, s.RandomImage);
      const SlideEffect effect = bare.ChooseTransition(s.EnabledTransitions, s.AllowReverseTransition);
      if (effect.reverse) reverse = *effect.reverse;
      QCOMPARE(std::get<0>(saver[i]), bare.CurrentPicture());
      QCOMPARE(std::get<1>(saver[i]), effect.style);
      QCOMPARE(std::get<2>(saver[i]), reverse);
      QCOMPARE(std::get<3>(saver[i]), AheadOf(bare));
    }
  }

  // A picture that cannot be shown leaves the screen as it was, its caption too: the
  // saver's screen and the export's frames alike.
  void damagedPictureKeepsTheCaptionShown() {
    Scratch dir;
    SaverContext ctx;
    ctx.Location.ExeDir = dir.Path();
    SaverSetting& s = ctx.Setting;
    dir.Write("damaged.jpg", QByteArray("\xff\xd8 no more of a photo"));
    s.PictureList = {Picture(dir, "first.bmp", Qt::red), dir.Path("damaged.jpg"),
                     Picture(dir, "last.bmp", Qt::green)};
    s.RandomImage = false;
    s.EffectSpeed = 1;
    s.EnabledTransitions.reset();
    s.EnabledTransitions.set(5);
    s.CaptionPosition = cpBottomOfScreen;
    s.ForceHide = false;
    s.IncludeFilename = true;
    s.IncludeAdditionalText = false;
    const std::vector<std::string> expected{"first", "first", "last"};

    QWidget window;
    window.resize(320, 240);
    ScreenSlidePlayer driver(ctx, &window, nullptr, nullptr, nullptr, ShowMode::Show());
    driver.SlideTimer.stop();
    driver.SlideTimer.setInterval(0);
    QtShowMedia media(s, 320, 240);
    ShowRenderer show(s, media, 1, 320, 240);
    for (const std::string& caption : expected) {
      driver.NextPicture();
      driver.BeginSlide();
      QTRY_VERIFY(!driver.Surface()->Running());
      QCOMPARE(driver.Surface()->CaptionText, caption);
      show.BeginSlide();
      while (!show.Step()) {
      }
      QCOMPARE(show.CaptionText(), caption);
    }
    QCOMPARE(show.Failures().size(), size_t(1));
  }

  void mixedPicturesTakeOnePlace_data();
  void mixedPicturesTakeOnePlace();
};

// Each picture takes one place on the screen whatever came before it, and the same in
// the show, in the builder's small preview and in the export: stretched, all of the
// screen; at its own size, its size (shrunk to fit) in the middle.
void ShowRendererTest::mixedPicturesTakeOnePlace_data() {
  QTest::addColumn<bool>("stretch");
  QTest::newRow("stretch to screen") << true;
  QTest::newRow("original size") << false;
}
void ShowRendererTest::mixedPicturesTakeOnePlace() {
  QFETCH(bool, stretch);
  constexpr int kW = 320, kH = 240;
  Scratch dir;
  SaverContext ctx;
  ctx.Location.ExeDir = dir.Path();
  SaverSetting& s = ctx.Setting;
  const std::vector<Mixed> pictures = MixedPictures(dir);
  for (const Mixed& p : pictures) s.PictureList.push_back(p.path);
  s.Stretch = stretch;
  s.BackgroundColor = 0xff0000;  // blue
  s.RandomImage = false;
  s.EffectSpeed = 1;
  s.EnabledTransitions.reset();
  s.EnabledTransitions.set(5);
  const auto expected = [&](const Mixed& p) {
    if (stretch) return QRect(0, 0, kW, kH);
    const PixelSize fitted = FitInBox(p.size.width(), p.size.height(), {kW, kH});
    return QRect((kW - fitted.width) / 2, (kH - fitted.height) / 2, fitted.width, fitted.height);
  };
  const int kSlides = static_cast<int>(pictures.size()) * 2;  // twice round: each also follows the last

  for (const ShowMode mode : {ShowMode::Show(), ShowMode::Compact()}) {
    QWidget window;
    window.resize(kW, kH);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ScreenSlidePlayer driver(ctx, &window, nullptr, nullptr, nullptr, mode);
    driver.SlideTimer.stop();
    driver.SlideTimer.setInterval(0);
    for (int i = 0; i < kSlides; ++i) {
      const Mixed& p = pictures[static_cast<size_t>(i) % pictures.size()];
      driver.NextPicture();
      driver.BeginSlide();
      QTRY_VERIFY(!driver.Surface()->Running());
      QCOMPARE(driver.CurrentPicture(), p.path);
      const QImage shown = driver.Surface()->grab().toImage();
      const QRect at = Extent(kW, kH, p.color, [&](int x, int y) { return shown.pixelColor(x, y); });
      QVERIFY2(SamePlace(at, expected(p)), qPrintable(QString("%1 slide %2 of %3: at %4,%5 %6x%7")
                                                          .arg(mode.IsCompact() ? "preview" : "show")
                                                          .arg(i)
                                                          .arg(QString::fromStdString(p.path))
                                                          .arg(at.x())
                                                          .arg(at.y())
                                                          .arg(at.width())
                                                          .arg(at.height())));
      if (!stretch) QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::blue));
    }
  }

  QtShowMedia media(s, kW, kH);
  ShowRenderer show(s, media, 7, kW, kH);
  for (int i = 0; i < kSlides; ++i) {
    const Mixed& p = pictures[static_cast<size_t>(i) % pictures.size()];
    QVERIFY(show.BeginSlide());
    while (!show.Step()) {
    }
    QCOMPARE(show.CurrentPicture(), p.path);
    const uint8_t* frame = show.Frame();
    const auto pixel = [&](int x, int y) {
      const uint8_t* px = frame + static_cast<size_t>(y) * show.Stride() + static_cast<size_t>(x) * 4;
      return QColor(px[2], px[1], px[0]);
    };
    const QRect at = Extent(kW, kH, p.color, pixel);
    QVERIFY2(SamePlace(at, expected(p)), qPrintable(QString("export slide %1 of %2: at %3,%4 %5x%6")
                                                        .arg(i)
                                                        .arg(QString::fromStdString(p.path))
                                                        .arg(at.x())
                                                        .arg(at.y())
                                                        .arg(at.width())
                                                        .arg(at.height())));
    if (!stretch) QCOMPARE(pixel(0, 0), QColor(Qt::blue));
  }
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ShowRendererTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ShowRendererTest.moc"
