// The surface on a screen of two device pixels to the logical pixel (run with
// QT_SCALE_FACTOR=2): pictures fit, frames and the paint at the screen's real
// resolution, while the control keeps its logical geometry.

#include <QPaintEvent>
#include <QtTest>
#include <vector>

#include "EffectsTestUtil.h"
#include "PaintSpy.h"
#include "media/BitmapShrink.h"
#include "media/Picture.h"
#include "show/EffectSurface.h"
#include "support/TestSupport.h"

using namespace dorix;
using namespace dorix::test;

class SurfaceHiDpiTest : public QObject {
  Q_OBJECT

 private slots:
  void picturesUseEveryDevicePixel() {
    QWidget window;
    window.resize(160, 120);
    auto* surface = new EffectSurface(&window);
    surface->SetAutoSize(false);
    surface->SetAlign(alClient);
    surface->ShrinkToFit = true;
    surface->SetManual(true);
    surface->SetStyle(5);  // a wipe from the left
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(surface->devicePixelRatioF(), 2.0);
    QCOMPARE(surface->size(), QSize(160, 120));

    // The box decoders fit into, and the fitting of a loaded picture, are the device size.
    QCOMPARE(surface->DecodeBox().width, 320);
    QCOMPARE(surface->DecodeBox().height, 240);
    Scratch dir;
    const Bitmap big = NoiseBitmap(640, 480, 21);
    const std::string file = dir.Path("big.bmp");
    QVERIFY(BitmapToImage(big).save(QString::fromStdString(file)));
    surface->LoadPictureFile(file);
    QCOMPARE(surface->Picture().Image.size(), QSize(320, 240));

    surface->StartTransition();
    QTest::qWait(20);
    PaintSpy spy;
    surface->installEventFilter(&spy);
    surface->SetProgress(25);  // device columns 0..79, logical 0..39
    surface->removeEventFilter(&spy);
    QCOMPARE(spy.regions.size(), size_t{1});
    QCOMPARE(spy.regions[0], QRegion(0, 0, 40, 120));
    surface->SetProgress(100);
    QCOMPARE(surface->Screen(), ShrinkBitmap(big, 320, 240));

    // What reaches the screen is the picture pixel for pixel, not a doubled half.
    const QImage shown = surface->grab().toImage().convertToFormat(QImage::Format_BGR888);
    QCOMPARE(shown.size(), QSize(320, 240));
    QCOMPARE(ImageToBitmap(shown), surface->Screen());
  }
};

QTEST_MAIN(SurfaceHiDpiTest)
#include "SurfaceHiDpiTest.moc"
