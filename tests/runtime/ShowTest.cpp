/*
 * Tests for the slide driver (ScreenSlidePlayer), the full-screen ShowSession and the unhosted
 * PreviewForm, all against the settings in the fixture's ctx_. Each test writes solid-colour
 * pictures into a fresh scratch folder, sets the settings it needs and then either steps a driver
 * by hand through NextPicture and BeginSlide or lets the real timers run and waits with QTRY. The
 * drivers read ctx_.Setting live, so a test can change the picture list, interval or effects
 * between steps and the next step takes the change. The music state (MusicSet) and
 * platform::IsScreenSaverRunning are process-wide, so tests clear or check them around each
 * session.
 */
#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "music/MusicPlayback.h"
#include "platform/Desktop.h"
#include "platform/ExePath.h"
#include "platform/Registry.h"
#include "platform/password/PasswordStore.h"
#include "runtime/PreviewForm.h"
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

// BMP and JPEG are what the show reads; PNG is not one of its formats.
QColor CentreOf(const EffectSurface* surface) {
  // Reads the current picture's pixel at the midpoint of ImageRect; for a rect from 0 to 320 by 0
  // to 240 that is (160, 120), and a solid picture gives its one colour there.
  const Rect r = surface->ImageRect();
  return surface->Picture().Image.pixelColor((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace

// Every slot starts from init, so each test gets its own scratch folder, current folder and system
// folder.
class ShowTest : public dorix::test::ShowFixture {
  Q_OBJECT

  std::unique_ptr<ScreenSlidePlayer> Driver(QWidget* window, bool compact = false) {
    // The three null pointers leave the player without the collaborators a session would give it;
    // compact picks the preview mode, otherwise the full show mode.
    auto driver = std::make_unique<ScreenSlidePlayer>(ctx_, window, nullptr, nullptr, nullptr,
                                                      compact ? ShowMode::Compact() : ShowMode::Show());
    // The tests advance slides themselves with NextPicture and BeginSlide.
    driver->SlideTimer.stop();  // the tests step the show themselves
    // A fixed seed makes random picture order, effect choice and reverse choices the same on every
    // run.
    driver->Rng().Seed(42);
    return driver;
  }

 private slots:
  void init() {
    NewShowScratch();
    // Relative media names are looked up in the current folder first.
    QDir::setCurrent(QString::fromStdString(dir_->Path()));
    // The build folder stands in as the system folder for every test; passwordModuleMissingLetsGo
    // points it at the scratch folder after init.
    platform::UseSystemFolder(dorix::test::BuildDir());
  }

  void picturesInOrderShuffledAndEqual() {
    const std::string a = Picture("a.bmp", Qt::red), b = Picture("b.bmp", Qt::green),
                      c = Picture("c.bmp", Qt::blue);
    QWidget window;
    window.resize(320, 240);
    auto driver = Driver(&window);
    ctx_.Setting.RandomImage = false;
    ctx_.Setting.PictureList = {a, b, c};
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
      driver->NextPicture();
      seen.push_back(driver->CurrentPicture());
    }
    // Four steps through three pictures wrap around, so the fourth is a again.
    QCOMPARE(seen, (std::vector<std::string>{a, b, c, a}));
    // The picture decoded ahead is dropped when the list changes under it.
    const std::string d = Picture("d.bmp", Qt::yellow);
    // The position carries over: a was at index 0, so the next index 1 now names d, and the b
    // decoded ahead must not be shown.
    ctx_.Setting.PictureList = {c, d};
    driver->NextPicture();
    QCOMPARE(driver->CurrentPicture(), d);
    QCOMPARE(CentreOf(driver->Surface()), QColor(Qt::yellow));
    ctx_.Setting.PictureList = {a, b, c};
    // After d at index 1, the next two steps give c at index 2 and then a at index 0.
    driver->NextPicture();
    driver->NextPicture();
    // The surface got the picture itself.
    QCOMPARE(CentreOf(driver->Surface()), QColor(Qt::red));

    ctx_.Setting.RandomImage = true;
    ctx_.Setting.PictureList = {a, b};
    std::string last = driver->CurrentPicture();
    // With two pictures and random order, never repeating the current one means strict
    // alternation.
    for (int i = 0; i < 10; ++i) {
      driver->NextPicture();
      QVERIFY(driver->CurrentPicture() != last);
      last = driver->CurrentPicture();
    }
    // Every entry is the same file, so no different picture exists; the driver still takes c.
    ctx_.Setting.PictureList = {c, c, c};
    driver->NextPicture();
    driver->NextPicture();
    QCOMPARE(driver->CurrentPicture(), c);
  }

  void missingPictureKeepsTheOldOne() {
    const std::string a = Picture("a.bmp", Qt::red);
    QWidget window;
    window.resize(320, 240);
    auto driver = Driver(&window);
    ctx_.Setting.RandomImage = false;
    // One good picture, one missing file and one file that is not a JPEG; the two bad steps leave
    // red on the surface.
    ctx_.Setting.PictureList = {a, dir_->Path("gone.bmp"), dir_->Write("broken.jpg", "not a jpeg")};
    driver->NextPicture();
    driver->NextPicture();
    driver->NextPicture();
    QCOMPARE(CentreOf(driver->Surface()), QColor(Qt::red));
  }

  void effectsAndSpeeds() {
    const std::string a = Picture("a.bmp", Qt::red), b = Picture("b.bmp", Qt::blue);
    QWidget window;
    window.resize(320, 240);
    ctx_.Setting.PictureList = {a, b};
    ctx_.Setting.EnabledTransitions.reset();
    // Only effect 40 is enabled, so every slide must pick it.
    ctx_.Setting.EnabledTransitions.set(40);
    ctx_.Setting.EffectSpeed = 0;
    auto driver = Driver(&window);
    QCOMPARE(driver->Surface()->Step(), 4);  // speed 0 leaves the surface's own
    QCOMPARE(driver->Surface()->Delay(), 30);
    // Speed 9 also keeps the step of 4, like 0.
    ctx_.Setting.EffectSpeed = 9;
    driver->ApplySettings();
    QCOMPARE(driver->Surface()->Step(), 4);
    ctx_.Setting.EffectSpeed = 1;
    driver->ApplySettings();
    // Speed 1 is the fastest: a step of 10 with a delay of 1.
    QCOMPARE(driver->Surface()->Step(), 10);
    QCOMPARE(driver->Surface()->Delay(), 1);

    for (int i = 0; i < 3; ++i) {
      driver->NextPicture();
      driver->BeginSlide();
      QCOMPARE(static_cast<int>(driver->Surface()->Style()), 40);
      // Waiting for the end keeps the next BeginSlide from stopping a transition that is still
      // running.
      QTRY_VERIFY(!driver->Surface()->Running());
    }
    ctx_.Setting.EnabledTransitions.reset();
    driver->NextPicture();
    driver->BeginSlide();
    // With no effect enabled the style falls back to 0.
    QCOMPARE(static_cast<int>(driver->Surface()->Style()), 0);
  }

  void slidesFollowEachOtherOnTheTimer() {
    const std::string a = Picture("a.bmp", Qt::red), b = Picture("b.bmp", Qt::blue);
    ctx_.Setting.PictureList = {a, b};
    ctx_.Setting.RandomImage = false;
    ctx_.Setting.ImageInterval = 1;
    ctx_.Setting.EffectSpeed = 1;
    QWidget window;
    window.resize(320, 240);
    window.show();
    // Built directly, not through Driver: its slide timer runs and the show moves on by itself.
    ScreenSlidePlayer driver(ctx_, &window, nullptr, nullptr, nullptr, ShowMode::Show());
    QTRY_COMPARE_WITH_TIMEOUT(driver.CurrentPicture(), a, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(driver.CurrentPicture(), b, 4000);
    QTRY_VERIFY_WITH_TIMEOUT(!driver.Surface()->Running(), 2000);
    QCOMPARE(driver.Surface()->Screen().PixelAt(80, 60), 0xFF0000u);  // blue as 0x00BBGGRR
    // No slide follows when the interval is 0.
    ctx_.Setting.ImageInterval = 0;
    // The timer armed before the change still fires once, wrapping back to a; after that none is
    // armed, so a stays for the 1.5 seconds checked below.
    QTRY_COMPARE_WITH_TIMEOUT(driver.CurrentPicture(), a, 4000);
    QTest::qWait(1500);
    QCOMPARE(driver.CurrentPicture(), a);
  }

  void captions() {
    const std::string cat = Picture("cat.bmp", Qt::red);
    QWidget window;
    window.resize(320, 240);
    ctx_.Setting.PictureList = {cat};
    ctx_.Setting.CaptionPosition = cpTopOfScreen;
    ctx_.Setting.AdditionalText = "Photo: ";
    auto driver = Driver(&window);
    driver->NextPicture();
    // The caption is AdditionalText followed by the file's base name without its extension:
    // "Photo: " and "cat".
    QCOMPARE(QString::fromStdString(driver->Surface()->CaptionText), QString("Photo: cat"));
    ctx_.Setting.ForceHide = true;
    driver->NextPicture();
    // ForceHide empties the caption even though a caption position is set.
    QCOMPARE(QString::fromStdString(driver->Surface()->CaptionText), QString());

    ctx_.Setting.ForceHide = false;
    auto compact = Driver(&window, /*compact=*/true);
    compact->NextPicture();
    // A compact driver shows no caption even with ForceHide off, and pads its picture to the
    // client area.
    QCOMPARE(QString::fromStdString(compact->Surface()->CaptionText), QString());
    QVERIFY(compact->Surface()->PadToClient);
  }

  // The effect demonstration shows the list's own first two pictures in turn; while the
  // list is empty, t1.jpg and t2.jpg from beside the program, whatever the case of their
  // names. It is compact, and its one effect runs either way.
  void demonstrationAlternates_data() {
    QTest::addColumn<QStringList>("names");  // of t1.jpg and t2.jpg
    QTest::addColumn<QStringList>("list");   // pictures made beside them
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("the list's first two")
        << QStringList{"t1.jpg", "t2.jpg"} << QStringList{"a.bmp", "b.bmp", "c.bmp"}
        << QStringList{"a.bmp", "b.bmp", "a.bmp"};
    QTest::newRow("no list, names in any case")
        << QStringList{"T1.JPG", "t2.Jpg"} << QStringList{} << QStringList{"T1.JPG", "t2.Jpg", "T1.JPG"};
  }
  void demonstrationAlternates() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, list);
    QFETCH(QStringList, shown);
    QDir().mkpath(QString::fromStdString(dir_->Path("exe")));
    Picture("exe/" + names[0].toStdString(), Qt::red);
    Picture("exe/" + names[1].toStdString(), Qt::blue);
    // ExeDir makes the exe folder the program's folder, where the demonstration looks for t1.jpg
    // and t2.jpg.
    ctx_.Location.ExeDir = dir_->Path("exe/");
    QWidget window;
    window.resize(320, 240);
    // Demo(77) makes a demonstration player with effect 77; built directly, so its timer is
    // stopped here by hand.
    ScreenSlidePlayer driver(ctx_, &window, nullptr, nullptr, nullptr, ShowMode::Demo(77));
    driver.SlideTimer.stop();
    // The list is filled after the player exists; a list of a, b and c yields a, b, a, because
    // only its first two entries take part.
    for (const QString& entry : list)
      ctx_.Setting.PictureList.push_back(Picture("exe/" + entry.toStdString(), Qt::green));
    for (const QString& picture : shown) {
      // With an empty list the two files are found whatever the case of their names, shown under
      // their names as they are on disk.
      driver.NextPicture();
      QCOMPARE(driver.CurrentPicture(), dir_->Path("exe/" + picture.toStdString()));
    }
    driver.BeginSlide();
    QCOMPARE(static_cast<int>(driver.Surface()->Style()), 77);
    QVERIFY(driver.Compact() && driver.Surface()->PadToClient);  // a demonstration is compact too
  }

  // A damaged first picture is skipped: the show goes on to the next one.
  void damagedFirstPictureIsSkipped() {
    // The first entry is a file that does not decode; the second is a real blue picture.
    ctx_.Setting.PictureList = {dir_->Write("bad.jpg", "not a picture"), Picture("b.bmp", Qt::blue)};
    ctx_.Setting.RandomImage = false;
    ctx_.Setting.ImageInterval = 1;
    QWidget window;
    window.resize(320, 240);
    window.show();
    ScreenSlidePlayer driver(ctx_, &window, nullptr, nullptr, nullptr, ShowMode::Show());
    // The driver first takes bad.jpg as current, then, finding nothing to show, goes on.
    QTRY_COMPARE_WITH_TIMEOUT(driver.CurrentPicture(), ctx_.Setting.PictureList[0], 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!driver.Surface()->Picture().IsEmpty(), 4000);
    // The first picture that reaches the surface belongs to the second entry.
    QCOMPARE(driver.CurrentPicture(), ctx_.Setting.PictureList[1]);
  }

  // Letting go of a picture decoded ahead never waits for its decode: this one reads
  // from a pipe that only gets its writer seconds later.
  void droppingAPictureDecodedAheadDoesNotWait() {
    const std::string a = Picture("a.bmp", Qt::red);
    const std::string slow = dir_->Path("slow.bmp");
    // Opening a FIFO for reading blocks until a writer opens it, so a decode of slow.bmp hangs
    // until then.
    QCOMPARE(mkfifo(slow.c_str(), 0600), 0);
    ctx_.Setting.PictureList = {a, slow};
    ctx_.Setting.RandomImage = false;
    QWidget window;
    window.resize(320, 240);
    auto driver = Driver(&window);
    driver->NextPicture();  // shows a and starts decoding slow.bmp ahead
    std::atomic<bool> released{false};
    // The flag is set just before the writer opens the pipe, releasing any reader about three
    // seconds in.
    std::thread writer([&] {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      released = true;
      const int fd = open(slow.c_str(), O_WRONLY);
      if (fd >= 0) close(fd);
    });
    ctx_.Setting.PictureList = {a};  // the list changed: the decode ahead is dropped
    driver->NextPicture();
    // If the NextPicture above had waited for the dropped decode, it would have returned only
    // after the writer ran and set the flag.
    const bool waited = released;
    // Joined first: the writer has by then opened and closed the pipe, so any read still pending
    // on it reaches end of file before the driver is destroyed.
    writer.join();
    driver.reset();
    QVERIFY2(!waited, "the main thread waited for a decode it had let go of");
  }

  // A show event from the window system (a restore after minimising, the map after
  // show()) runs nothing again: no new transition, no music restarted.
  void spontaneousShowRunsNothingAgain() {
    ctx_.Setting.PictureList = {Picture("a.bmp", Qt::red)};
    // A 60-second interval keeps any new slide out of the test, so a running transition afterwards
    // could only come from the show event.
    ctx_.Setting.ImageInterval = 60;
    ctx_.Setting.EffectSpeed = 1;
    ShowSession form(ctx_, ShowPlace::FullScreen());
    form.OpenShow();
    QVERIFY(QTest::qWaitForWindowExposed(form.MainShow()));
    QTRY_VERIFY_WITH_TIMEOUT(!form.Runner()->CurrentPicture().empty() && !form.Runner()->Surface()->Running(),
                             5000);
    QShowEvent restored;
    // Marks the event as coming from the window system, like a restore or a map.
    QSpontaneKeyEvent::setSpontaneous(&restored);
    // Straight to the window's handler: sendEvent would mark the event as ours.
    static_cast<QObject&>(*form.MainShow()).event(&restored);
    // No transition was started again by the show event.
    QVERIFY(!form.Runner()->Surface()->Running());
    form.close();
  }

  // Closing the show: playlist cleared and music stopped, the transition stopped
  // without its completion, the slide timer off.
  void closingStopsMusicTransitionAndTimer() {
    ctx_.Setting.PictureList = {Picture("a.bmp", Qt::red), Picture("b.bmp", Qt::blue)};
    ctx_.Setting.EffectSpeed = 5;  // a slow transition, still running when we close
    ctx_.Setting.ImageInterval = 1;
    // A file that is not really music; the check below only looks at the list the session hands to
    // playback.
    ctx_.Setting.MusicList = {dir_->Write("song.mp3", "not really music")};
    ctx_.Setting.PlayMusic = true;
    ShowSession form(ctx_, ShowPlace::FullScreen());
    form.OpenShow();
    QVERIFY(QTest::qWaitForWindowExposed(form.MainShow()));
    EffectSurface* surface = form.Runner()->Surface();
    QTRY_VERIFY_WITH_TIMEOUT(surface->Running(), 3000);
    QCOMPARE(MusicSet().Files, ctx_.Setting.MusicList);
    int completed = 0;
    // Set while the transition runs, so any completion that close lets through would be counted.
    surface->OnComplete = [&](EffectSurface*) { ++completed; };
    form.close();
    QVERIFY(!surface->Running());
    QVERIFY(!form.Runner()->SlideTimer.isActive());
    QVERIFY(MusicSet().Files.empty());
    QVERIFY(MusicSet().CurrentFile.empty());
    QTest::qWait(1200);  // longer than the interval: nothing comes back
    QCOMPARE(completed, 0);
    QVERIFY(!form.Runner()->SlideTimer.isActive());
  }

  // The music starts only with PlayMusic and a list, and only for the show: never for
  // a compact preview.
  void startMusicConditions_data() {
    QTest::addColumn<bool>("playMusic");
    QTest::addColumn<bool>("withList");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<bool>("plays");
    QTest::newRow("all three") << true << true << false << true;
    QTest::newRow("PlayMusic off") << false << true << false << false;
    QTest::newRow("empty list") << true << false << false << false;
    QTest::newRow("compact") << true << true << true << false;
  }
  void startMusicConditions() {
    QFETCH(bool, playMusic);
    QFETCH(bool, withList);
    QFETCH(bool, compact);
    QFETCH(bool, plays);
    ctx_.Setting.PlayMusic = playMusic;
    if (withList) ctx_.Setting.MusicList = {dir_->Write("song.mp3", "x"), dir_->Write("tune.wav", "x")};
    // The music state is process-wide; clearing it first keeps earlier tests from deciding the
    // result.
    ClearMusicList();
    StopMusic();
    if (compact) {
      // A preview form with host 0 has no host; it runs a compact player, which must not start
      // music.
      PreviewForm preview(ctx_, 0);
      preview.show();
      QVERIFY(QTest::qWaitForWindowExposed(&preview));
      QTest::qWait(300);  // past the first slide
    } else {
      ShowSession session(ctx_, ShowPlace::FullScreen());
      // StartMusic is called on its own, without opening the show, to test only its conditions.
      session.StartMusic();
    }
    // The list counts as played only when the test gave one and playback received exactly that
    // list.
    QCOMPARE(MusicSet().Files == ctx_.Setting.MusicList && withList, plays);
    QCOMPARE(!MusicSet().CurrentFile.empty(), plays);
    ClearMusicList();
    StopMusic();
  }

  // BeginSlide: a running transition stopped first (without completion) and the next
  // picture taken; reverse on about one slide in three when allowed, never when not;
  // ClearOldImage starting from the bare background; an empty list starting nothing.
  void beginSlide() {
    const std::string a = Picture("a.bmp", Qt::red), b = Picture("b.bmp", Qt::blue);
    ctx_.Setting.PictureList = {a, b};
    ctx_.Setting.RandomImage = false;
    // A green background, so the cleared old image below can be told apart from both pictures.
    ctx_.Setting.BackgroundColor = 0x00ff00;
    QWidget window;
    window.resize(320, 240);
    auto driver = Driver(&window);
    EffectSurface* surface = driver->Surface();
    surface->SetManual(true);  // transitions stay running until the next slide
    int completed = 0;
    surface->OnComplete = [&](EffectSurface*) { ++completed; };
    driver->NextPicture();
    driver->BeginSlide();
    QVERIFY(surface->Running());
    QCOMPARE(driver->CurrentPicture(), a);
    driver->BeginSlide();  // still running: stopped, and the next picture comes
    QVERIFY(surface->Running());
    QCOMPARE(driver->CurrentPicture(), b);
    QCOMPARE(completed, 0);

    int reversed = 0;
    // Three hundred slides with reversing not allowed must give no reversed transition at all.
    for (int i = 0; i < 300; ++i) {
      driver->BeginSlide();
      reversed += surface->Reverse();
    }
    QCOMPARE(reversed, 0);  // not allowed
    ctx_.Setting.AllowReverseTransition = true;
    for (int i = 0; i < 300; ++i) {
      driver->BeginSlide();
      reversed += surface->Reverse();
    }
    // About one in three of 300 slides is 100; the window from 70 to 130 allows for chance with
    // the fixed seed.
    QVERIFY2(reversed > 70 && reversed < 130, qPrintable(QString::number(reversed)));

    ctx_.Setting.AllowReverseTransition = false;
    // Resets the last reverse choice so the ClearOldImage slide starts unreversed.
    surface->SetReverse(false);
    ctx_.Setting.ClearOldImage = true;
    driver->BeginSlide();
    const Bitmap* old = surface->OldImage();
    QVERIFY(old);
    // The old image must equal a bare bitmap of its own size filled with the background colour.
    QCOMPARE(*old, [&] {
      Bitmap bare(old->Width(), old->Height());
      bare.Fill(0x00ff00);
      return bare;
    }());

    // Stopped first, so a still-running transition cannot make Running true below.
    surface->StopTransition();
    ctx_.Setting.PictureList.clear();
    driver->BeginSlide();
    QVERIFY(!surface->Running());
  }

  // The interval counts from the end of a transition: the slide timer is armed by the
  // completion, with ImageInterval seconds, and is off while a transition runs.
  void intervalCountsFromTheEndOfTheTransition() {
    ctx_.Setting.PictureList = {Picture("a.bmp", Qt::red), Picture("b.bmp", Qt::blue)};
    ctx_.Setting.ImageInterval = 3;
    // Speed 5 is the slowest class, so the transition lasts long enough to catch it running.
    ctx_.Setting.EffectSpeed = 5;
    QWidget window;
    window.resize(320, 240);
    window.show();
    ScreenSlidePlayer driver(ctx_, &window, nullptr, nullptr, nullptr, ShowMode::Show());
    QTRY_VERIFY_WITH_TIMEOUT(driver.Surface()->Running(), 2000);
    QVERIFY(!driver.SlideTimer.isActive());
    // The interval is set in milliseconds: 3 seconds give 3000, while the timer stays off during
    // the transition.
    QCOMPARE(driver.SlideTimer.interval(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!driver.Surface()->Running(), 10000);
    QVERIFY(driver.SlideTimer.isActive());
    QVERIFY(driver.SlideTimer.remainingTime() > 2500);  // armed just now, not at the start
  }

  // Speed classes 2 to 5 give the surface their step and delay.
  void speedPresets_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("delay");
    QTest::newRow("2") << 2 << 6 << 20;
    QTest::newRow("3") << 3 << 4 << 30;
    QTest::newRow("4") << 4 << 2 << 30;
    QTest::newRow("5") << 5 << 1 << 30;
  }
  void speedPresets() {
    QFETCH(int, speed);
    // The player is built at speed 1 and then switched, so the checked values come from
    // ApplySettings, not the constructor.
    ctx_.Setting.EffectSpeed = 1;
    QWidget window;
    auto driver = Driver(&window);
    ctx_.Setting.EffectSpeed = speed;
    driver->ApplySettings();
    QTEST(static_cast<int>(driver->Surface()->Step()), "step");
    QTEST(static_cast<int>(driver->Surface()->Delay()), "delay");
  }

  void seventhMoveEnds() {
    ShowSession form(ctx_, ShowPlace::FullScreen());
    form.OpenShow();
    QVERIFY(QTest::qWaitForWindowExposed(form.MainShow()));
    QVERIFY(platform::IsScreenSaverRunning());
    QCOMPARE(form.MainShow()->cursor().shape(), Qt::BlankCursor);
    // Six moves use up the budget of six without ending the show.
    for (int i = 0; i < 6; ++i) form.FormMouseMove();
    QVERIFY(form.IsOpen());
    form.MouseTimerTimer();  // a quiet period gives the budget back
    for (int i = 0; i < 6; ++i) form.FormMouseMove();
    QVERIFY(form.IsOpen());
    // The seventh move since the quiet period ends the show and clears the running saver state.
    form.FormMouseMove();
    QVERIFY(!form.IsOpen() && !form.MainShow()->isVisible());
    QVERIFY(!platform::IsScreenSaverRunning());
  }

  void exitConditions_data() {
    QTest::addColumn<bool>("mouseMove");
    QTest::addColumn<bool>("mousePress");
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("ends");
    QTest::newRow("key") << true << true << true << "key" << true;
    // A key with Alt held also ends the show, and so does a bare button release.
    QTest::newRow("alt key") << true << true << true << "alt" << true;
    QTest::newRow("key off") << true << true << false << "key" << false;
    QTest::newRow("button") << true << true << true << "press" << true;
    QTest::newRow("release") << true << true << true << "release" << true;
    QTest::newRow("button off") << true << false << true << "press" << false;
    QTest::newRow("moves off") << false << true << true << "moves" << false;
    QTest::newRow("moves on") << true << true << true << "moves" << true;
  }

  void exitConditions() {
    QFETCH(bool, mouseMove);
    QFETCH(bool, mousePress);
    QFETCH(bool, keyboard);
    QFETCH(QString, event);
    QFETCH(bool, ends);
    ctx_.Setting.MouseMove = mouseMove;
    ctx_.Setting.MousePress = mousePress;
    ctx_.Setting.KeyboardPress = keyboard;
    ShowSession form(ctx_, ShowPlace::FullScreen());
    form.OpenShow();
    QVERIFY(QTest::qWaitForWindowExposed(form.MainShow()));
    QWidget* surface = form.Runner()->Surface();
    if (event == "key") QTest::keyClick(form.MainShow(), Qt::Key_A);
    if (event == "alt") QTest::keyClick(form.MainShow(), Qt::Key_F, Qt::AltModifier);
    // Mouse events go to the surface, which covers the window; keys go to the show window itself.
    if (event == "press") QTest::mousePress(surface, Qt::LeftButton, {}, {10, 10});
    if (event == "release") QTest::mouseRelease(surface, Qt::LeftButton, {}, {10, 10});
    if (event == "moves") {
      for (int i = 0; i < 7; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(20 + i * 5, 20),
                         surface->mapToGlobal(QPointF(20 + i * 5, 20)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
      }
    }
    QCOMPARE(!form.IsOpen(), ends);
    QCOMPARE(!form.MainShow()->isVisible(), ends);
  }

  void refusedPasswordKeepsTheShow() {
    password::SetPassword("secret");  // also switches the check on
    ShowSession form(ctx_, ShowPlace::FullScreen());
    form.OpenShow();
    QVERIFY(QTest::qWaitForWindowExposed(form.MainShow()));
    // Three moves spend half of the budget before the exit request.
    for (int i = 0; i < 3; ++i) form.FormMouseMove();
    // The timer fires inside the modal password dialog's event loop that RequestExit opens, and
    // cancels it.
    QTimer::singleShot(100, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    form.RequestExit();
    QVERIFY(form.IsOpen() && form.MainShow()->isVisible());
    // A refused password gives the full budget of six moves back and keeps the cursor hidden.
    QCOMPARE(form.MoveBudget(), 6);
    QCOMPARE(form.MainShow()->cursor().shape(), Qt::BlankCursor);

    QTimer::singleShot(100, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        // The right password entered and accepted lets the second request end the show.
        dialog->findChild<QLineEdit*>()->setText("secret");
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      }
    });
    form.RequestExit();
    QVERIFY(!form.IsOpen() && !form.MainShow()->isVisible());
  }

  void passwordModuleMissingLetsGo() {
    password::SetPassword("secret");
    platform::UseSystemFolder(dir_->Path());  // no PASSWORD.CPL here
    ShowSession form(ctx_, ShowPlace::FullScreen());
    form.OpenShow();
    // With the module absent, an exit request ends the show without asking for a password.
    form.RequestExit();
    QVERIFY(!form.IsOpen() && !form.MainShow()->isVisible());
  }

  // The builder's full-screen preview: one session, whose close only hides its
  // windows, opened again with the screen show and driver it kept, which take the new
  // settings and the next picture.
  void showOpensAgainOnTheSameWindow() {
    const std::string a = Picture("a.bmp", Qt::red), b = Picture("b.bmp", Qt::blue);
    ctx_.Setting.PictureList = {a, b};
    ctx_.Setting.RandomImage = false;
    ShowSession form(ctx_, ShowPlace::FullScreen());
    int closed = 0;
    // Counts Closed signals, to check that close emits it once even though the session lives on.
    connect(&form, &ShowSession::Closed, [&] { ++closed; });
    form.OpenShow();
    ScreenShow* window = form.MainShow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->isFullScreen());
    ScreenSlidePlayer* runner = form.Runner();
    QVERIFY(runner);
    QTRY_COMPARE_WITH_TIMEOUT(runner->CurrentPicture(), a, 2000);
    form.close();
    QCOMPARE(closed, 1);
    QVERIFY(!window->isVisible());
    QVERIFY(!platform::IsScreenSaverRunning());

    // Changed between close and reopen, to check that the kept player takes the new settings.
    ctx_.Setting.BackgroundColor = 0x00336699;
    form.OpenShow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->isFullScreen() && platform::IsScreenSaverRunning());
    QCOMPARE(form.MainShow(), window);
    QCOMPARE(form.Runner(), runner);
    QCOMPARE(runner->Surface()->Color(), 0x00336699u);
    // The reopened show moves on to the next picture instead of starting again at a.
    QCOMPARE(runner->CurrentPicture(), b);
    form.close();
  }

  void hostedShowIgnoresExitRequests() {
    // Hosted in the window id 12345, the show ignores exit requests and keys, and does not count
    // as a running screen saver.
    ShowSession form(ctx_, ShowPlace::Hosted(12345));
    form.OpenShow();
    form.RequestExit();
    QTest::keyClick(form.MainShow(), Qt::Key_A);
    QVERIFY(form.IsOpen() && form.MainShow()->isVisible());
    QVERIFY(!platform::IsScreenSaverRunning());
    form.close();
  }

  void previewWithoutHostIsAnOrdinaryWindow() {
    PreviewForm form(ctx_, 0);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Without a host the preview opens as an ordinary window of 517 by 392.
    QCOMPARE(form.size(), QSize(517, 392));
    QVERIFY(!form.IsEmbedded());
    QVERIFY(form.Runner()->Compact());
  }
};

QTEST_MAIN(ShowTest)
#include "ShowTest.moc"
