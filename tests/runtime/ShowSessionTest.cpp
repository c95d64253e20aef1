// The show over several screens, on Qt's offscreen platform with three screens (the
// middle one at twice the pixel density): a screen show on every screen, pictures on
// each with [Set] EveryMonitor and covers beside the primary one without it, each
// screen's own pictures, captions and effects, one music for the whole show, and the
// exit rules over every screen.
#include <QApplication>
#include <QScreen>
#include <QTemporaryFile>
#include <QtTest>
#include <set>

#include "music/MusicPlayback.h"
#include "platform/Desktop.h"
#include "runtime/ScreenShow.h"
#include "runtime/ScreenSlidePlayer.h"
#include "runtime/Settings.h"
#include "runtime/ShowSession.h"
#include "show/EffectSurface.h"
#include "support/ShowFixture.h"
#include "support/TestSupport.h"

using namespace dorix;
using dorix::test::Scratch;

namespace {

constexpr char kScreens[] = R"({"screens": [
  {"name": "left", "x": 0, "y": 0, "width": 320, "height": 240, "dpr": 1.0},
  {"name": "middle", "x": 320, "y": 0, "width": 320, "height": 240, "dpr": 2.0},
  {"name": "right", "x": 640, "y": 0, "width": 200, "height": 150, "dpr": 1.0}]})";

// The drivers of the show's screen shows that have pictures, stopped so the test takes
// the slides: a timer without interval is never started again.
std::vector<ScreenSlidePlayer*> Drivers(const ShowSession& session) {
  std::vector<ScreenSlidePlayer*> drivers;
  for (ScreenShow* show : session.Shows())
    if (ScreenSlidePlayer* runner = show->Runner()) {
      runner->SlideTimer.stop();
      runner->SlideTimer.setInterval(0);
      drivers.push_back(runner);
    }
  return drivers;
}

}  // namespace

class ShowSessionTest : public dorix::test::ShowFixture {
  Q_OBJECT

 private slots:
  void init() {
    NewShowScratch();
    ctx_.Setting.ImageInterval = 1;
    ctx_.Setting.EffectSpeed = 1;
    ctx_.Setting.RandomImage = false;
    ctx_.Setting.PictureList = {Picture("a.bmp", Qt::red), Picture("b.bmp", Qt::green),
                                Picture("c.bmp", Qt::blue), Picture("d.bmp", Qt::yellow)};
  }

  void theScreensAreThere() { QCOMPARE(QGuiApplication::screens().size(), 3); }

  // Without the option: the primary screen's show has the pictures and the keyboard,
  // the other screens are covered.
  void coversBesideThePrimaryScreen() {
    ShowSession session(ctx_, ShowPlace::FullScreen());
    session.OpenShow();
    const std::vector<ScreenShow*> shows = session.Shows();
    QCOMPARE(shows.size(), size_t{3});
    QCOMPARE(shows[0], session.MainShow());
    QCOMPARE(shows[0]->TargetScreen(), QGuiApplication::primaryScreen());
    std::set<QScreen*> covered;
    for (ScreenShow* show : shows) {
      QVERIFY(QTest::qWaitForWindowExposed(show));
      QCOMPARE(show->ShowsPictures(), show == session.MainShow());
      QCOMPARE(show->TakesKeyboard(), show == session.MainShow());
      QCOMPARE(show->geometry(), show->TargetScreen()->geometry());
      QCOMPARE(show->cursor().shape(), Qt::BlankCursor);
      covered.insert(show->TargetScreen());
    }
    QCOMPARE(covered.size(), size_t{3});
    session.close();
    for (ScreenShow* show : shows) QVERIFY(!show->isVisible());
  }

  // With it: every screen goes through the list on its own, the k-th starting k
  // pictures on, at the same interval, with its own caption and its own effects.
  void everyMonitorRunsItsOwnShow() {
    ctx_.Setting.EveryMonitor = true;
    ctx_.Setting.CaptionPosition = cpTopOfScreen;
    ctx_.Setting.AdditionalText = "";
    ctx_.Setting.EnabledTransitions = SaverSetting::DefaultTransitions();
    ShowSession session(ctx_, ShowPlace::FullScreen());
    session.OpenShow();
    const std::vector<ScreenSlidePlayer*> drivers = Drivers(session);
    QCOMPARE(drivers.size(), size_t{3});
    QCOMPARE(drivers[0], session.Runner());
    const std::vector<std::string>& list = ctx_.Setting.PictureList;
    std::vector<std::vector<int>> effects(drivers.size());
    for (size_t slide = 0; slide < 6; ++slide) {
      std::set<std::string> shown;
      for (size_t k = 0; k < drivers.size(); ++k) {
        drivers[k]->NextPicture();
        drivers[k]->BeginSlide();
        QCOMPARE(drivers[k]->CurrentPicture(), list[(slide + k) % list.size()]);
        QCOMPARE(QString::fromStdString(drivers[k]->Surface()->CaptionText),
                 QString::fromStdString(FileBaseName(list[(slide + k) % list.size()])));
        effects[k].push_back(drivers[k]->Surface()->Style());
        shown.insert(drivers[k]->CurrentPicture());
      }
      QCOMPARE(shown.size(), drivers.size());  // at the same moment, each its own
      for (ScreenSlidePlayer* driver : drivers) QTRY_VERIFY(!driver->Surface()->Running());
    }
    QVERIFY(effects[0] != effects[1] && effects[1] != effects[2] && effects[0] != effects[2]);
    session.close();
  }

  // The builder's full-screen preview keeps its session and opens it again: with
  // "Show on every monitor" switched on in between, every screen shows pictures, not
  // the covers it had; switched off again, the others are covers again.
  void reopenedAfterEveryMonitorChanged() {
    ShowSession session(ctx_, ShowPlace::FullScreen());
    session.OpenShow();
    const auto withPictures = [&session] {
      size_t n = 0;
      for (ScreenShow* show : session.Shows()) n += show->ShowsPictures() && show->Runner() ? 1 : 0;
      return n;
    };
    QCOMPARE(withPictures(), size_t{1});
    session.close();

    ctx_.Setting.EveryMonitor = true;
    session.OpenShow();
    QCOMPARE(session.Shows().size(), size_t{3});
    QCOMPARE(withPictures(), size_t{3});
    for (ScreenShow* show : session.Shows()) {
      QVERIFY(QTest::qWaitForWindowExposed(show));
      QTRY_VERIFY_WITH_TIMEOUT(!show->Runner()->CurrentPicture().empty(), 3000);
    }
    session.close();

    ctx_.Setting.EveryMonitor = false;
    session.OpenShow();
    QCOMPARE(session.Shows().size(), size_t{3});
    QCOMPARE(withPictures(), size_t{1});
    QVERIFY(session.MainShow()->ShowsPictures());
    session.close();
  }

  // The slide timers: the first slide on every screen, then the same interval.
  void everyMonitorKeepsTheInterval() {
    ctx_.Setting.EveryMonitor = true;
    ShowSession session(ctx_, ShowPlace::FullScreen());
    session.OpenShow();
    for (ScreenShow* show : session.Shows()) {
      QVERIFY(show->Runner());
      QTRY_VERIFY_WITH_TIMEOUT(!show->Runner()->CurrentPicture().empty(), 3000);
      QTRY_VERIFY_WITH_TIMEOUT(show->Runner()->SlideTimer.isActive(), 3000);
      QCOMPARE(show->Runner()->SlideTimer.interval(), 1000);
    }
    session.close();
  }

  // Each screen fits and draws its pictures in its own device pixels.
  void eachScreenDrawsInItsOwnDevicePixels() {
    ctx_.Setting.EveryMonitor = true;
    ctx_.Setting.PictureList = {Picture("big.bmp", Qt::cyan, {2000, 1500})};
    ShowSession session(ctx_, ShowPlace::FullScreen());
    session.OpenShow();
    for (ScreenShow* show : session.Shows()) {
      QVERIFY(QTest::qWaitForWindowExposed(show));
      EffectSurface* surface = show->Runner()->Surface();
      const qreal dpr = show->TargetScreen()->devicePixelRatio();
      QCOMPARE(surface->devicePixelRatioF(), dpr);
      const QSize device = show->TargetScreen()->geometry().size() * dpr;
      QCOMPARE(surface->DecodeBox().width, device.width());
      QCOMPARE(surface->DecodeBox().height, device.height());
      show->Runner()->SlideTimer.stop();
      show->Runner()->NextPicture();
      // 4:3 into the screen: the full device height.
      QCOMPARE(surface->Picture().Height(), device.height());
    }
    const qreal middle = session.Shows()[1]->devicePixelRatioF() + session.Shows()[2]->devicePixelRatioF();
    QCOMPARE(middle, 3.0);  // one of the others is the dense one
    session.close();
  }

  // The music is the session's: the first track plays once, whatever the number of
  // screens showing pictures, and no screen's driver moves it on.
  void musicPlaysOnceForTheSession() {
    ctx_.Setting.EveryMonitor = true;
    ctx_.Setting.PlayMusic = true;
    ctx_.Setting.RandomMusic = false;
    ctx_.Setting.MusicList = {dir_->Write("one.mp3", "x"), dir_->Write("two.wav", "x"),
                              dir_->Write("three.wav", "x")};
    {
      ShowSession session(ctx_, ShowPlace::FullScreen());
      session.OpenShow();
      for (ScreenShow* show : session.Shows()) QTRY_VERIFY(!show->Runner()->CurrentPicture().empty());
      QCOMPARE(MusicSet().Files, ctx_.Setting.MusicList);
      QCOMPARE(MusicSet().CurrentFile, ctx_.Setting.MusicList[0]);
      // A screen show made while the music plays (a monitor plugged in) leaves it be.
      QWidget screen;
      ScreenSlidePlayer late(ctx_, &screen, nullptr, nullptr, nullptr, ShowMode::Show());
      QTRY_VERIFY(!late.CurrentPicture().empty());
      QCOMPARE(MusicSet().CurrentFile, ctx_.Setting.MusicList[0]);
      session.close();
      QVERIFY(MusicSet().Files.empty());
    }
  }

  // Mouse and keys over any screen follow the show's exit rules.
  void exitRulesHoldOverEveryScreen_data() {
    QTest::addColumn<bool>("everyMonitor");
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("ends");
    for (bool every : {false, true}) {
      const char* name = every ? "every monitor" : "covers";
      for (int screen : {1, 2}) {
        const QByteArray at = QByteArray(name) + ", screen " + QByteArray::number(screen);
        QTest::newRow(at + ": key") << every << screen << "key" << true;
        QTest::newRow(at + ": press") << every << screen << "press" << true;
        QTest::newRow(at + ": seven moves") << every << screen << "moves" << true;
        QTest::newRow(at + ": six moves") << every << screen << "six moves" << false;
      }
    }
  }
  void exitRulesHoldOverEveryScreen() {
    QFETCH(bool, everyMonitor);
    QFETCH(int, screen);
    QFETCH(QString, event);
    QFETCH(bool, ends);
    ctx_.Setting.EveryMonitor = everyMonitor;
    ShowSession session(ctx_, ShowPlace::FullScreen());
    session.OpenShow();
    ScreenShow* show = session.Shows()[static_cast<size_t>(screen)];
    QVERIFY(QTest::qWaitForWindowExposed(show));
    QCOMPARE(show->ShowsPictures(), everyMonitor);
    // Over a show with pictures the surface covers the window and takes the mouse.
    QWidget* under = show->Runner() ? static_cast<QWidget*>(show->Runner()->Surface()) : show;
    if (event == "key") QTest::keyClick(show, Qt::Key_Space);
    if (event == "press") QTest::mousePress(under, Qt::LeftButton, {}, {10, 10});
    const int moves = event == "moves" ? 7 : event == "six moves" ? 6 : 0;
    for (int i = 0; i < moves; ++i) {
      QMouseEvent move(QEvent::MouseMove, QPointF(20 + i * 5, 20),
                       under->mapToGlobal(QPointF(20 + i * 5, 20)), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QApplication::sendEvent(under, &move);
    }
    QCOMPARE(!session.IsOpen(), ends);
    QCOMPARE(!session.MainShow()->isVisible(), ends);
    QCOMPARE(!show->isVisible(), ends);
    QCOMPARE(platform::IsScreenSaverRunning(), !ends);
  }
};

int main(int argc, char** argv) {
  // Three screens for the offscreen platform, from a file it reads at start-up.
  QTemporaryFile screens;
  if (!screens.open()) return 2;
  screens.write(kScreens);
  screens.flush();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
  QApplication app(argc, argv);
  ShowSessionTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ShowSessionTest.moc"
