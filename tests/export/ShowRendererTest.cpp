// The renderer and the saver's own driver run one slide sequence: with one seed, the
// same pictures, effects and directions, slide after slide, and the same picture
// chosen ahead; with effects that draw nothing while they run, exactly what a bare
// SlideSequence of that seed chooses.
#include <QApplication>
#include <QtTest>
#include <memory>
#include <tuple>

#include "effects/Dorixscreen.h"
#include "effects/SlideSequence.h"
#include "export/QtShowMedia.h"
#include "export/ShowRenderer.h"
#include "platform/Module.h"
#include "runtime/RunDorixscreen.h"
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
    TSaverSetting& s = ctx.Setting;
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
      TRunDorixscreen driver(ctx, &window, nullptr, nullptr, nullptr, ShowMode::Show());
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
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ShowRendererTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ShowRendererTest.moc"
