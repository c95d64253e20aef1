#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "effects/Dorixscreen.h"
#include "platform/Desktop.h"
#include "platform/ExePath.h"
#include "platform/Registry.h"
#include "platform/password/PasswordStore.h"
#include "runtime/FullscreenForm.h"
#include "runtime/PreviewForm.h"
#include "runtime/RunDorixscreen.h"
#include "runtime/Settings.h"
#include "support/TestSupport.h"

using namespace dorix;
using dorix::test::Scratch;

namespace {

// BMP and JPEG are what the show reads; PNG is not one of its formats.
QColor CentreOf(const TDorixscreen* surface) {
  const Rect r = surface->ImageRect();
  return surface->Picture().Image.pixelColor((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

std::string Picture(const Scratch& dir, const std::string& name, QColor color, QSize size = {160, 120}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  const std::string path = dir.Path(name);
  image.save(QString::fromStdString(path));
  return path;
}

}  // namespace

class ShowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Scratch> dir_;
  SaverContext ctx_;

  std::unique_ptr<TRunDorixscreen> Driver(QWidget* window, bool compact = false) {
    auto driver = std::make_unique<TRunDorixscreen>(ctx_, window, nullptr, nullptr, nullptr,
                                                    compact ? ShowMode::Compact() : ShowMode::Show());
    driver->SlideTimer.stop();  // the tests step the show themselves
    driver->Rng().Seed(42);
    return driver;
  }

 private slots:
  void init() {
    dir_ = std::make_unique<Scratch>();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_->Path("config")));
    ctx_ = SaverContext();
    ctx_.Location.ExeDir = dir_->Path();
    // Relative media names are looked up in the current folder first.
    QDir::setCurrent(QString::fromStdString(dir_->Path()));
    platform::UseSystemFolder(DORIX_BUILD_DIR);
  }

  void picturesInOrderShuffledAndEqual() {
    const std::string a = Picture(*dir_, "a.bmp", Qt::red), b = Picture(*dir_, "b.bmp", Qt::green),
                      c = Picture(*dir_, "c.bmp", Qt::blue);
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
    QCOMPARE(seen, (std::vector<std::string>{a, b, c, a}));
    // The picture decoded ahead is dropped when the list changes under it.
    const std::string d = Picture(*dir_, "d.bmp", Qt::yellow);
    ctx_.Setting.PictureList = {c, d};
    driver->NextPicture();
    QCOMPARE(driver->CurrentPicture(), d);
    QCOMPARE(CentreOf(driver->Surface()), QColor(Qt::yellow));
    ctx_.Setting.PictureList = {a, b, c};
    driver->NextPicture();
    driver->NextPicture();
    // The surface got the picture itself.
    QCOMPARE(CentreOf(driver->Surface()), QColor(Qt::red));

    ctx_.Setting.RandomImage = true;
    ctx_.Setting.PictureList = {a, b};
    std::string last = driver->CurrentPicture();
    for (int i = 0; i < 10; ++i) {
      driver->NextPicture();
      QVERIFY(driver->CurrentPicture() != last);
      last = driver->CurrentPicture();
    }
    ctx_.Setting.PictureList = {c, c, c};
    driver->NextPicture();
    driver->NextPicture();
    QCOMPARE(driver->CurrentPicture(), c);
  }

  void missingPictureKeepsTheOldOne() {
    const std::string a = Picture(*dir_, "a.bmp", Qt::red);
    QWidget window;
    window.resize(320, 240);
    auto driver = Driver(&window);
    ctx_.Setting.RandomImage = false;
    ctx_.Setting.PictureList = {a, dir_->Path("gone.bmp"), dir_->Write("broken.jpg", "not a jpeg")};
    driver->NextPicture();
    driver->NextPicture();
    driver->NextPicture();
    QCOMPARE(CentreOf(driver->Surface()), QColor(Qt::red));
  }

  void effectsAndSpeeds() {
    const std::string a = Picture(*dir_, "a.bmp", Qt::red), b = Picture(*dir_, "b.bmp", Qt::blue);
    QWidget window;
    window.resize(320, 240);
    ctx_.Setting.PictureList = {a, b};
    ctx_.Setting.EnabledTransitions.reset();
    ctx_.Setting.EnabledTransitions.set(40);
    ctx_.Setting.EffectSpeed = 0;
    auto driver = Driver(&window);
    QCOMPARE(driver->Surface()->Step(), 4);  // speed 0 leaves the surface's own
    QCOMPARE(driver->Surface()->Delay(), 30);
    ctx_.Setting.EffectSpeed = 9;
    driver->ApplySettings();
    QCOMPARE(driver->Surface()->Step(), 4);
    ctx_.Setting.EffectSpeed = 1;
    driver->ApplySettings();
    QCOMPARE(driver->Surface()->Step(), 10);
    QCOMPARE(driver->Surface()->Delay(), 1);

    for (int i = 0; i < 3; ++i) {
      driver->NextPicture();
      driver->BeginSlide();
      QCOMPARE(static_cast<int>(driver->Surface()->Style()), 40);
      QTRY_VERIFY(!driver->Surface()->Running());
    }
    ctx_.Setting.EnabledTransitions.reset();
    driver->NextPicture();
    driver->BeginSlide();
    QCOMPARE(static_cast<int>(driver->Surface()->Style()), 0);
  }

  void slidesFollowEachOtherOnTheTimer() {
    const std::string a = Picture(*dir_, "a.bmp", Qt::red), b = Picture(*dir_, "b.bmp", Qt::blue);
    ctx_.Setting.PictureList = {a, b};
    ctx_.Setting.RandomImage = false;
    ctx_.Setting.ImageInterval = 1;
    ctx_.Setting.EffectSpeed = 1;
    QWidget window;
    window.resize(320, 240);
    window.show();
    TRunDorixscreen driver(ctx_, &window, nullptr, nullptr, nullptr, ShowMode::Show());
    QTRY_COMPARE_WITH_TIMEOUT(driver.CurrentPicture(), a, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(driver.CurrentPicture(), b, 4000);
    QTRY_VERIFY_WITH_TIMEOUT(!driver.Surface()->Running(), 2000);
    QCOMPARE(driver.Surface()->Screen().PixelAt(80, 60), 0xFF0000u);  // blue as 0x00BBGGRR
    // No slide follows when the interval is 0.
    ctx_.Setting.ImageInterval = 0;
    QTRY_COMPARE_WITH_TIMEOUT(driver.CurrentPicture(), a, 4000);
    QTest::qWait(1500);
    QCOMPARE(driver.CurrentPicture(), a);
  }

  void captions() {
    const std::string cat = Picture(*dir_, "cat.bmp", Qt::red);
    QWidget window;
    window.resize(320, 240);
    ctx_.Setting.PictureList = {cat};
    ctx_.Setting.CaptionPosition = cpTopOfScreen;
    ctx_.Setting.AdditionalText = "Photo: ";
    auto driver = Driver(&window);
    driver->NextPicture();
    QCOMPARE(QString::fromStdString(driver->Surface()->CaptionText), QString("Photo: cat"));
    ctx_.Setting.ForceHide = true;
    driver->NextPicture();
    QCOMPARE(QString::fromStdString(driver->Surface()->CaptionText), QString());

    ctx_.Setting.ForceHide = false;
    auto compact = Driver(&window, /*compact=*/true);
    compact->NextPicture();
    QCOMPARE(QString::fromStdString(compact->Surface()->CaptionText), QString());
    QVERIFY(compact->Surface()->PadToClient);
  }

  void demonstrationAlternates() {
    QDir().mkpath(QString::fromStdString(dir_->Path("exe")));
    Picture(*dir_, "exe/t1.jpg", Qt::red);
    Picture(*dir_, "exe/t2.jpg", Qt::blue);
    ctx_.Location.ExeDir = dir_->Path("exe/");
    QWidget window;
    window.resize(320, 240);
    TRunDorixscreen driver(ctx_, &window, nullptr, nullptr, nullptr, ShowMode::Demo(77));
    driver.SlideTimer.stop();
    ctx_.Setting.PictureList = {"anything"};
    driver.NextPicture();
    QCOMPARE(driver.CurrentPicture(), dir_->Path("exe/t1.jpg"));
    driver.NextPicture();
    QCOMPARE(driver.CurrentPicture(), dir_->Path("exe/t2.jpg"));
    driver.BeginSlide();
    QCOMPARE(static_cast<int>(driver.Surface()->Style()), 77);
    QVERIFY(driver.Compact() && driver.Surface()->PadToClient);  // a demonstration is compact too
  }

  void seventhMoveEnds() {
    TFullscreenForm form(ctx_, 0);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(platform::IsScreenSaverRunning());
    QCOMPARE(form.cursor().shape(), Qt::BlankCursor);
    for (int i = 0; i < 6; ++i) form.FormMouseMove();
    QVERIFY(form.isVisible());
    form.MouseTimerTimer();  // a quiet period gives the budget back
    for (int i = 0; i < 6; ++i) form.FormMouseMove();
    QVERIFY(form.isVisible());
    form.FormMouseMove();
    QVERIFY(!form.isVisible());
    QVERIFY(!platform::IsScreenSaverRunning());
  }

  void exitConditions_data() {
    QTest::addColumn<bool>("mouseMove");
    QTest::addColumn<bool>("mousePress");
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("ends");
    QTest::newRow("key") << true << true << true << "key" << true;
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
    TFullscreenForm form(ctx_, 0);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget* surface = form.Runner()->Surface();
    if (event == "key") QTest::keyClick(&form, Qt::Key_A);
    if (event == "alt") QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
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
    QCOMPARE(!form.isVisible(), ends);
  }

  void refusedPasswordKeepsTheShow() {
    password::SetPassword("secret");  // also switches the check on
    TFullscreenForm form(ctx_, 0);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int i = 0; i < 3; ++i) form.FormMouseMove();
    QTimer::singleShot(100, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    form.RequestExit();
    QVERIFY(form.isVisible());
    QCOMPARE(form.MoveBudget(), 6);
    QCOMPARE(form.cursor().shape(), Qt::BlankCursor);

    QTimer::singleShot(100, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->findChild<QLineEdit*>()->setText("secret");
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      }
    });
    form.RequestExit();
    QVERIFY(!form.isVisible());
  }

  void passwordModuleMissingLetsGo() {
    password::SetPassword("secret");
    platform::UseSystemFolder(dir_->Path());  // no PASSWORD.CPL here
    TFullscreenForm form(ctx_, 0);
    form.show();
    form.RequestExit();
    QVERIFY(!form.isVisible());
  }

  // The builder's full-screen preview: one window, closed only to hide, opened again
  // with the driver it kept, which takes the new settings and the next picture.
  void showOpensAgainOnTheSameWindow() {
    const std::string a = Picture(*dir_, "a.bmp", Qt::red), b = Picture(*dir_, "b.bmp", Qt::blue);
    ctx_.Setting.PictureList = {a, b};
    ctx_.Setting.RandomImage = false;
    TFullscreenForm form(ctx_, 0);
    form.SetHideOnClose(true);
    form.OpenShow();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.isFullScreen());
    TRunDorixscreen* runner = form.Runner();
    QVERIFY(runner);
    QTRY_COMPARE_WITH_TIMEOUT(runner->CurrentPicture(), a, 2000);
    form.close();
    QVERIFY(!form.isVisible());
    QVERIFY(!platform::IsScreenSaverRunning());

    ctx_.Setting.BackgroundColor = 0x00336699;
    form.OpenShow();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.isFullScreen() && platform::IsScreenSaverRunning());
    QCOMPARE(form.Runner(), runner);
    QCOMPARE(runner->Surface()->Color(), 0x00336699u);
    QCOMPARE(runner->CurrentPicture(), b);
    form.SetHideOnClose(false);
    form.close();
  }

  void hostedShowIgnoresExitRequests() {
    TFullscreenForm form(ctx_, 12345);
    form.show();
    form.RequestExit();
    QTest::keyClick(&form, Qt::Key_A);
    QVERIFY(form.isVisible());
    QVERIFY(!platform::IsScreenSaverRunning());
    form.close();
  }

  void previewWithoutHostIsAnOrdinaryWindow() {
    TPreviewForm form(ctx_, 0);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(517, 392));
    QVERIFY(!form.IsEmbedded());
    QVERIFY(form.Runner()->Compact());
  }
};

QTEST_MAIN(ShowTest)
#include "ShowTest.moc"
