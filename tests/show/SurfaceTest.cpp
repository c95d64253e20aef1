/*
 * Tests EffectSurface, the widget that plays a transition from the shown screen to a new picture.
 * Each test sets a picture with SetPicture or LoadPictureFile and calls StartTransition. It then
 * either steps frames itself with SetProgress in manual mode, or lets the timed run go on a worker
 * thread or the calling thread. Results are read through the OnProgress and OnComplete callbacks,
 * the paint regions a PaintSpy event filter collects, grab(), Screen() and OldImage(). Caption
 * placement is checked on its own through the free function PlaceCaption.
 */
#include <QBackingStore>
#include <QPaintEvent>
#include <QtTest>
#include <vector>

#include "EffectsTestUtil.h"
#include "PaintSpy.h"
#include "show/CaptionPlacement.h"
#include "show/EffectSurface.h"
#include "support/TestSupport.h"

using namespace dorix;
using namespace dorix::test;

namespace {

// Wraps a w x h noise bitmap, turned into a QImage, in a PictureHolder, so that pixel comparisons
// after a transition cannot pass by accident on a flat colour.
PictureHolder NoisePicture(int w, int h, uint64_t seed) {
  return PictureHolder{BitmapToImage(NoiseBitmap(w, h, seed))};
}

// A shown top-level window with the surface filling it, as the show windows have it.
struct Shown {
  QWidget window;
  EffectSurface* surface;
  // Counts OnComplete calls; tests expect exactly one per finished run and none for a stopped or
  // destroyed one.
  int completed = 0;
  // Progress() at each OnProgress call, in call order, so a test can compare the whole sequence of
  // frames.
  std::vector<int> progress;
  // The surface is the window's child, so the window deletes it. The lambdas keep `this`, so a
  // Shown stays where it was built.
  explicit Shown(int w = 160, int h = 120) : surface(new EffectSurface(&window)) {
    window.resize(w, h);
    // With AutoSize off and alClient, the surface takes the window's size (160 x 120 by default)
    // instead of the picture's size.
    surface->SetAutoSize(false);
    surface->SetAlign(alClient);
    surface->OnComplete = [this](EffectSurface*) { ++completed; };
    surface->OnProgress = [this](EffectSurface* s) { progress.push_back(s->Progress()); };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }
};

// QImage::save picks the file format from the name's suffix, so ".bmp" and ".ico" write those
// formats.
std::string SaveImage(const Scratch& dir, const std::string& name, const QImage& image) {
  const std::string path = dir.Path(name);
  image.save(QString::fromStdString(path));
  return path;
}

}  // namespace

class SurfaceTest : public QObject {
  Q_OBJECT

 private slots:
  void startsWithItsDefaults() {
    EffectSurface s;
    QCOMPARE(s.Style(), ShowStyle{101});
    QCOMPARE(s.Step(), uint16_t{4});
    QCOMPARE(s.Delay(), uint16_t{30});
    QCOMPARE(s.BgMode(), bmTiled);
    QVERIFY(s.AutoSize() && s.Threaded() && !s.Manual() && !s.Reverse() && !s.Stretch() && !s.Center());
    QCOMPARE(s.ThreadPriority(), tpNormal);
    QCOMPARE(s.size(), QSize(100, 100));
    QVERIFY(s.PrepareLoaded && !s.ShrinkToFit && !s.PadToClient);
    // Step is clamped into 1..100: 0 reads back as 1, and 250 as 100.
    s.SetStep(0);
    QCOMPARE(s.Step(), uint16_t{1});
    s.SetStep(250);
    QCOMPARE(s.Step(), uint16_t{100});
  }

  // Each SetPicture call fires OnChange, including the one with nullptr, hence 3. Only the first
  // call, made while AutoSize is still on, resizes the control, to 70 x 40.
  void pictureChangesSizeTheControlAndTellTheOwner() {
    EffectSurface s;
    int changes = 0;
    s.OnChange = [&](EffectSurface*) { ++changes; };
    const PictureHolder p = NoisePicture(70, 40, 1);
    s.SetPicture(&p);
    QCOMPARE(s.size(), QSize(70, 40));
    s.SetAutoSize(false);
    const PictureHolder q = NoisePicture(30, 20, 2);
    s.SetPicture(&q);
    QCOMPARE(s.size(), QSize(70, 40));
    s.SetPicture(nullptr);
    QVERIFY(s.Picture().IsEmpty());
    QCOMPARE(changes, 3);
  }

  // Without a picture, StartTransition neither runs nor reports any progress or completion.
  void emptyPictureStartsNothing() {
    Shown w;
    w.surface->StartTransition();
    QVERIFY(!w.surface->Running());
    QCOMPARE(w.completed, 0);
    QVERIFY(w.progress.empty());
  }

  void threadedRunEndsOnTheNewPicture_data() {
    QTest::addColumn<bool>("threaded");
    QTest::newRow("worker thread") << true;
    QTest::newRow("calling thread") << false;
  }
  // Both modes must give the same result. Step 10 yields ten reports, 10 through 100, and OldImage
  // is released once the run completes.
  void threadedRunEndsOnTheNewPicture() {
    QFETCH(bool, threaded);
    Shown w;
    w.surface->SetCenter(true);
    w.surface->SetThreaded(threaded);
    w.surface->SetStep(10);
    w.surface->SetDelay(2);
    w.surface->SetStyle(86);
    const PictureHolder p = NoisePicture(120, 90, 3);
    w.surface->SetPicture(&p);
    w.surface->StartTransition();
    // QTRY_COMPARE keeps processing events until the count matches or it times out, which lets
    // either kind of run reach its end.
    QTRY_COMPARE(w.completed, 1);
    QCOMPARE(w.progress, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    QVERIFY(!w.surface->Running() && !w.surface->OldImage());
    QCOMPARE(w.surface->Screen(), ImageToBitmap(p.Image));
    // The window shows it centred: (160 - 120) / 2, (120 - 90) / 2.
    QCOMPARE(w.surface->PicRect(), (Rect{20, 15, 140, 105}));
    const QImage shown = w.surface->grab().toImage().convertToFormat(QImage::Format_BGR888);
    QCOMPARE(shown.copy(20, 15, 120, 90), p.Image);
  }

  // The composed screen goes straight into the window's own buffer (background,
  // centred picture and caption, in the control's place), without a buffer of the
  // surface's own in between.
  void windowBufferTakesTheComposedScreen() {
    QWidget window;
    window.resize(200, 150);
    auto* surface = new EffectSurface(&window);
    surface->SetAutoSize(false);
    // The control sits at (10, 7) inside a larger window, so the checks below can tell a draw in
    // window coordinates from one in control coordinates.
    surface->setGeometry(10, 7, 160, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    surface->SetCenter(true);
    // The colour's low byte is red: 0x00336699 reads as red 0x99, green 0x66, blue 0x33, the
    // QColor compared against below.
    surface->SetColor(0x00336699);
    surface->SetManual(true);
    surface->SetStyle(5);
    QFont font;
    font.setPixelSize(16);
    surface->CaptionFont = {font, Qt::yellow};
    surface->CaptionText = "Harbour";
    surface->CaptionPosition = cpBottomOfScreen;
    const PictureHolder p = NoisePicture(120, 50, 8);
    surface->SetPicture(&p);
    surface->StartTransition();
    surface->SetProgress(100);
    // repaint() paints at once, so the backing store holds the composed frame before it is read.
    window.repaint();
    QCOMPARE(surface->OwnBufferBytes(), size_t{0});
    QPaintDevice* device = window.backingStore()->paintDevice();
    // The devType check guards the static_cast to QImage on the next line.
    QCOMPARE(device->devType(), int(QInternal::Image));
    const QImage inWindow = static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32);
    // The picture centred in the control, the control at (10, 7) in the window; the
    // caption at the bottom, clear of it.
    QCOMPARE(ImageToBitmap(inWindow.copy(10 + 20, 7 + 35, 120, 50)), ImageToBitmap(p.Image));
    // The top-left and top-right corners of the control, (10, 7) and (10 + 159, 7), and a point
    // one column left of the picture, which spans x 30..149 and y 42..91, must all show the
    // background.
    for (const QPoint at : {QPoint(10, 7), QPoint(169, 7), QPoint(10 + 19, 7 + 50)})
      QCOMPARE(inWindow.pixelColor(at), QColor(0x99, 0x66, 0x33));
    int yellow = 0;
    // These are the control's bottom 20 rows, y 107..126, below the picture's last row at 91, so
    // any yellow there comes from the caption.
    for (int y = 7 + 100; y < 7 + 120; ++y)
      for (int x = 10; x < 170; ++x) yellow += inWindow.pixelColor(x, y) == QColor(Qt::yellow);
    QVERIFY2(yellow > 20, "no caption at the bottom of the control");
    // And a grab of the control draws the same.
    QCOMPARE(inWindow.copy(surface->geometry()),
             surface->grab().toImage().convertToFormat(QImage::Format_RGB32));
  }

  // The 80 x 60 picture is centred, yet OldImage is picture-sized: it holds what the first run
  // left on screen, not the whole control.
  void oldImageIsWhatWasShown() {
    Shown w;
    w.surface->SetCenter(true);
    w.surface->SetColor(0x0000ff);
    w.surface->SetManual(true);
    const PictureHolder first = NoisePicture(80, 60, 4), second = NoisePicture(80, 60, 5);
    w.surface->SetPicture(&first);
    w.surface->StartTransition();
    w.surface->SetProgress(100);
    w.surface->StopTransition();
    w.surface->SetPicture(&second);
    w.surface->StartTransition();
    QCOMPARE(*w.surface->OldImage(), ImageToBitmap(first.Image));
    w.surface->StopTransition();
    // A cleared screen leaves only the background to take over.
    w.surface->ClearScreen();
    QVERIFY(w.surface->Screen().IsEmpty());
    w.surface->StartTransition();
    // After ClearScreen, the old image for the next run is the background colour at the new
    // picture's 80 x 60 size.
    QCOMPARE(*w.surface->OldImage(), FilledBitmap(80, 60, 0x0000ff));
  }

  void framesRepaintOnlyTheirRectangle() {
    Shown w;
    w.surface->SetManual(true);
    w.surface->SetStyle(5);  // wipe from the left: D = (0, 0, X, H)
    const PictureHolder p = NoisePicture(100, 80, 6);
    w.surface->SetPicture(&p);
    w.surface->StartTransition();
    // The wait lets paints queued by StartTransition pass before the spy goes in, so only frame
    // paints are counted.
    QTest::qWait(20);
    PaintSpy spy;
    w.surface->installEventFilter(&spy);
    w.surface->SetProgress(30);
    w.surface->SetProgress(45);
    w.surface->removeEventFilter(&spy);
    QCOMPARE(spy.regions.size(), size_t{2});
    // The picture lies at the top left. At 30 % of its 100-pixel width the wipe repaints columns
    // 0..29 over its full 80-pixel height.
    QCOMPARE(spy.regions[0], QRegion(0, 0, 30, 80));
    // The repaint at 45 covers the whole wiped strip from column 0, not just the 15 new columns.
    QCOMPARE(spy.regions[1], QRegion(0, 0, 45, 80));
    // Going backwards repaints the whole picture.
    w.surface->installEventFilter(&spy);
    w.surface->SetProgress(10);
    // The spy stays installed, so back() is the paint from stepping back to 10, which covers all
    // 100 x 80.
    QCOMPARE(spy.regions.back(), QRegion(0, 0, 100, 80));
  }

  // Stretched, the picture covers the control (or its fit rectangle with StretchFine):
  // frames repaint their rectangle mapped onto it, the paint is the stretched picture,
  // and the next transition's old image is taken back from that stretched view.
  void stretchMapsEverythingOntoTheControl_data() {
    QTest::addColumn<bool>("fine");
    QTest::addColumn<QRect>("place");      // where the 80 x 40 picture lies in the 160 x 120 control
    QTest::addColumn<QRegion>("quarter");  // what the first quarter of a wipe from the left repaints
    // Plain stretch maps 80 x 40 onto 160 x 120, a factor of 2 across and 3 down. A quarter of the
    // wipe is 20 picture columns, which become 40 control columns over all 120 rows.
    QTest::newRow("stretch") << false << QRect(0, 0, 160, 120) << QRegion(0, 0, 40, 120);
    // StretchFine keeps the 2:1 shape. The 160-pixel width gives 80 rows, centred from row (120 -
    // 80) / 2 = 20, and the wipe's 20 columns again become 40.
    QTest::newRow("stretch fine") << true << QRect(0, 20, 160, 80) << QRegion(0, 20, 40, 80);
  }
  void stretchMapsEverythingOntoTheControl() {
    QFETCH(bool, fine);
    QFETCH(QRect, place);
    QFETCH(QRegion, quarter);
    Shown w;
    w.surface->SetStretch(true);
    w.surface->SetStretchFine(fine);
    w.surface->SetColor(0x0000ff);
    w.surface->SetManual(true);
    w.surface->SetStyle(5);
    const PictureHolder first = NoisePicture(80, 40, 10), second = NoisePicture(80, 40, 11);
    w.surface->SetPicture(&first);
    w.surface->StartTransition();
    QTest::qWait(20);
    PaintSpy spy;
    w.surface->installEventFilter(&spy);
    w.surface->SetProgress(25);
    w.surface->removeEventFilter(&spy);
    QCOMPARE(spy.regions.size(), size_t{1});
    QCOMPARE(spy.regions[0], quarter);
    w.surface->SetProgress(100);
    w.surface->StopTransition();

    const QImage shown = w.surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // This gives sx = 2, sy = 3 for stretch and 2 by 2 for fine. Each sampled point is the
    // bottom-right control pixel of its picture pixel's block.
    const int sx = place.width() / 80, sy = place.height() / 40;
    for (const QPoint at : {QPoint(0, 0), QPoint(79, 39), QPoint(13, 27), QPoint(50, 3)})
      QCOMPARE(shown.pixel(place.left() + at.x() * sx + sx - 1, place.top() + at.y() * sy + sy - 1),
               first.Image.pixel(at));
    // Row 10 lies above the fine rectangle, which starts at row 20. Colour 0x0000ff has red in its
    // low byte, so the background reads as red.
    if (fine) QCOMPARE(QColor(shown.pixel(80, 10)), QColor(Qt::red));  // the background beside it

    w.surface->SetPicture(&second);
    w.surface->StartTransition();
    // The old image is scaled back to the picture's 80 x 40, matching the first picture exactly.
    QCOMPARE(*w.surface->OldImage(), ImageToBitmap(first.Image));
  }

  // Centred, a frame repaints its rectangle offset by PicRect and clipped to it.
  void centredFramesRepaintTheirRectangleInPlace_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRegion>("third");  // a wipe from the left at 30 %
    // A 100 x 80 picture is centred at (30, 20). 30 % of its width is 30 columns, so the repaint
    // starts at x 30.
    QTest::newRow("smaller than the control") << QSize(100, 80) << QRegion(30, 20, 30, 80);
    // A 200 x 160 picture is centred at (-20, -20). 30 % is 60 columns, x -20..39, and clipping to
    // the control leaves x 0..39 over all 120 rows.
    QTest::newRow("larger than the control") << QSize(200, 160) << QRegion(0, 0, 40, 120);
  }
  void centredFramesRepaintTheirRectangleInPlace() {
    QFETCH(QSize, picture);
    QFETCH(QRegion, third);
    Shown w;
    w.surface->SetCenter(true);
    w.surface->SetManual(true);
    w.surface->SetStyle(5);
    const PictureHolder p = NoisePicture(picture.width(), picture.height(), 12);
    w.surface->SetPicture(&p);
    w.surface->StartTransition();
    QTest::qWait(20);
    PaintSpy spy;
    w.surface->installEventFilter(&spy);
    w.surface->SetProgress(30);
    w.surface->removeEventFilter(&spy);
    QCOMPARE(spy.regions.size(), size_t{1});
    QCOMPARE(spy.regions[0], third);
  }

  // Before its first frame a resized Screen shows the background colour, not black.
  void newScreenAreaHasTheBackgroundColour() {
    Shown w;
    w.surface->SetColor(0x00ff00);
    w.surface->SetManual(true);
    const PictureHolder p = NoisePicture(90, 70, 13);
    w.surface->SetPicture(&p);
    w.surface->StartTransition();  // progress already 0: no frame drawn yet
    // Screen already has the picture's 90 x 70 size but holds only the background colour.
    QCOMPARE(w.surface->Screen(), FilledBitmap(90, 70, 0x00ff00));
  }

  void manualModeDuringAThreadedRun() {
    Shown w;
    w.surface->SetStep(5);
    w.surface->SetDelay(1);
    w.surface->SetStyle(118);
    w.surface->OnProgress = [&](EffectSurface* s) {
      w.progress.push_back(s->Progress());
      // Switching to manual at 40 makes the timed run give up its worker while the transition
      // stays running.
      if (s->Progress() == 40) s->SetManual(true);
    };
    const PictureHolder p = NoisePicture(64, 48, 7);
    w.surface->SetPicture(&p);
    w.surface->StartTransition();
    QTRY_VERIFY(!w.surface->HasWorker());
    // The wait shows that progress stays at 40 and nothing completes without a worker.
    QTest::qWait(30);
    QVERIFY(w.surface->Running());
    QCOMPARE(w.surface->Progress(), 40);
    QCOMPARE(w.completed, 0);
    w.surface->OnProgress = nullptr;
    // Leaving manual mode resumes the timed run, which goes on to 100 and completes once.
    w.surface->SetManual(false);
    QTRY_COMPARE(w.completed, 1);
    QCOMPARE(w.surface->Progress(), 100);
  }

  void stopEndsAThreadedRunWithoutCompletion() {
    Shown w;
    // Step 1 with delay 5 makes the run slow enough for StopTransition to land mid-run.
    w.surface->SetStep(1);
    w.surface->SetDelay(5);
    const PictureHolder p = NoisePicture(64, 48, 8);
    w.surface->SetPicture(&p);
    w.surface->StartTransition();
    QTRY_VERIFY(w.surface->Progress() >= 3);
    w.surface->StopTransition();
    QVERIFY(!w.surface->Running());
    // The worker is gone as soon as StopTransition returns, and the wait below shows that no frame
    // comes after it.
    QVERIFY(!w.surface->HasWorker());
    const int at = w.surface->Progress();
    QTest::qWait(50);
    QCOMPARE(w.surface->Progress(), at);
    QCOMPARE(w.completed, 0);
  }

  void destroyingARunningSurfaceWaitsForItsWorker() {
    auto* window = new QWidget;
    auto* s = new EffectSurface(window);
    int completed = 0;
    s->OnComplete = [&](EffectSurface*) { ++completed; };
    s->SetStep(1);
    s->SetDelay(5);
    const PictureHolder p = NoisePicture(64, 48, 9);
    s->SetPicture(&p);
    window->show();
    s->StartTransition();
    QTRY_VERIFY(s->Progress() >= 2);
    // Deleting the window deletes the running surface as its child. No completion may be reported
    // afterwards, while `completed` is still alive.
    delete window;
    QTest::qWait(20);
    QCOMPARE(completed, 0);
  }

  void shrinkToFit_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("loaded");
    // The box is 800 x 600. A 1600 x 1200 picture has the same shape and halves exactly.
    QTest::newRow("same shape") << QSize(1600, 1200) << QSize(800, 600);
    // The factor is min(800 / 1000, 600 / 900) = 2/3, so the width is 1000 * 2/3 = 666.67, kept as
    // 666, and the height is 600.
    QTest::newRow("taller") << QSize(1000, 900) << QSize(666, 600);
    // Pictures that already fit are never enlarged.
    QTest::newRow("fits already") << QSize(300, 200) << QSize(300, 200);
  }
  void shrinkToFit() {
    QFETCH(QSize, picture);
    QFETCH(QSize, loaded);
    Scratch dir;
    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::green);
    EffectSurface s;
    s.SetAutoSize(false);
    s.resize(800, 600);
    s.ShrinkToFit = true;
    s.LoadPictureFile(SaveImage(dir, "big.bmp", image));
    QCOMPARE(s.Picture().Image.size(), loaded);
    // LoadedCopy holds the shrunk picture too, not the file's full size.
    QCOMPARE(s.LoadedCopy()->Image.size(), loaded);
    QCOMPARE(s.ImageRect(), (Rect{0, 0, loaded.width(), loaded.height()}));
  }

  void padToClientCentresInABorder() {
    Scratch dir;
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::green);
    EffectSurface s;
    s.SetAutoSize(false);
    s.resize(800, 600);
    // The low byte is red, so 0xff0000 is blue, the colour expected in the border.
    s.SetColor(0xff0000);  // blue
    s.PadToClient = true;
    s.LoadPictureFile(SaveImage(dir, "small.bmp", image));
    // The picture is padded to 803 x 603 around the 400 x 300 image. ImageRect spans 602 - 202 =
    // 400 by 452 - 152 = 300.
    QCOMPARE(s.Picture().Image.size(), QSize(803, 603));
    QCOMPARE(s.ImageRect(), (Rect{202, 152, 602, 452}));
    QCOMPARE(s.Picture().Image.pixelColor(202, 152), QColor(Qt::green));
    // Pixel (201, 152) is one column left of the image, in the border.
    QCOMPARE(s.Picture().Image.pixelColor(201, 152), QColor(Qt::blue));
    // LoadedCopy keeps the unpadded 400 x 300 picture.
    QCOMPARE(s.LoadedCopy()->Image.size(), QSize(400, 300));
  }

  void smallerPictureCoversThePreviousOne() {
    Scratch dir;
    QImage big(300, 200, QImage::Format_RGB32), small(100, 250, QImage::Format_RGB32);
    big.fill(Qt::green);
    small.fill(Qt::yellow);
    EffectSurface s;
    s.SetAutoSize(false);
    s.resize(800, 600);
    s.LoadPictureFile(SaveImage(dir, "big.bmp", big));
    QCOMPARE(s.Picture().Image.size(), QSize(300, 200));
    s.LoadPictureFile(SaveImage(dir, "small.bmp", small));
    // The new picture is padded to cover the previous one: a width of max(300, 100) + 3 = 303 and
    // a height of max(200, 250) + 3 = 253. ImageRect then spans 202 - 102 = 100 by 252 - 2 = 250.
    QCOMPARE(s.Picture().Image.size(), QSize(303, 253));
    QCOMPARE(s.ImageRect(), (Rect{102, 2, 202, 252}));
  }

  void transparentPicturesLieOnTheBackground() {
    Scratch dir;
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    icon.setPixelColor(5, 5, Qt::red);
    EffectSurface s;
    s.SetAutoSize(false);
    s.SetColor(0x00ff00);  // green
    // Transparent pixels of the icon come out as the background green, and opaque ones keep their
    // colour.
    s.LoadPictureFile(SaveImage(dir, "dot.ico", icon));
    QCOMPARE(s.Picture().Image.size(), QSize(32, 32));
    QCOMPARE(s.Picture().Image.pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(s.Picture().Image.pixelColor(5, 5), QColor(Qt::red));
  }

  void failedLoadKeepsThePicture() {
    Scratch dir;
    EffectSurface s;
    const PictureHolder p = NoisePicture(20, 10, 1);
    s.SetPicture(&p);
    // The three loads fail in different ways: bad content, a missing file and an unsupported type.
    // None of them may replace the picture.
    s.LoadPictureFile(dir.Write("broken.jpg", "not a jpeg"));
    s.LoadPictureFile(dir.Path("missing.gif"));
    s.LoadPictureFile(dir.Write("note.txt", "text"));
    QCOMPARE(s.Picture().Image, p.Image);
  }

  void centredLargerPictureHasNegativeOffset() {
    Shown w(100, 80);
    w.surface->SetCenter(true);
    w.surface->SetManual(true);
    const PictureHolder p = NoisePicture(150, 100, 2);
    w.surface->SetPicture(&p);
    w.surface->StartTransition();
    // Centring 150 x 100 in 100 x 80 gives (100 - 150) / 2 = -25 and (80 - 100) / 2 = -10. The
    // right edge is -25 + 150 = 125 and the bottom is -10 + 100 = 90.
    QCOMPARE(w.surface->PicRect(), (Rect{-25, -10, 125, 90}));
  }

  void captionPlacement_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("fixedX");
    QTest::addColumn<int>("fixedY");
    QTest::addColumn<int>("imageHeight");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // Surface 800 x 600, text 100 x 20.
    QTest::newRow("below the image") << int{cpBelowImage} << 0 << 0 << 400 << 350 << 510;
    // An image that leaves no room below it: the caption lies over its lower edge, on
    // the screen, where the bottom of the screen would put it.
    QTest::newRow("below a full-height image") << int{cpBelowImage} << 0 << 0 << 600 << 350 << 570;
    // A 560-pixel image is centred on rows 20..579. The caption 10 below it would end at 610, past
    // 600, so it takes the bottom-of-screen place, 600 - 10 - 20 = 570.
    QTest::newRow("below an image with too little room") << int{cpBelowImage} << 0 << 0 << 560 << 350 << 570;
    // A 520-pixel image ends at 560, and 10 below that is 570, the same place the bottom of the
    // screen gives.
    QTest::newRow("below an image that leaves just room") << int{cpBelowImage} << 0 << 0 << 520 << 350 << 570;
    QTest::newRow("below an image taller than the screen")
        << int{cpBelowImage} << 0 << 0 << 900 << 350 << 570;
    // A 400-pixel image starts at row 100, so the caption goes at 100 - 10 - 20 = 70; it is
    // centred across at (800 - 100) / 2 = 350.
    QTest::newRow("above the image") << int{cpAboveImage} << 0 << 0 << 400 << 350 << 70;
    // A full-height image starts at 0 and leaves no room above, so the caption falls back to the
    // top of the screen at 10.
    QTest::newRow("above a full-height image") << int{cpAboveImage} << 0 << 0 << 600 << 350 << 10;
    QTest::newRow("bottom of screen") << int{cpBottomOfScreen} << 0 << 0 << 400 << 350 << 570;
    QTest::newRow("top of screen") << int{cpTopOfScreen} << 0 << 0 << 400 << 350 << 10;
    QTest::newRow("fixed") << int{cpFixed} << 5 << 7 << 400 << 5 << 7;
    // Fixed places are clamped so that the text stays on screen: x at most 800 - 100 = 700 and y
    // at most 600 - 20 = 580, with negative values raised to 0.
    QTest::newRow("fixed beyond the right edge") << int{cpFixed} << 5000 << 7 << 400 << 700 << 7;
    QTest::newRow("fixed negative") << int{cpFixed} << -5 << -9 << 400 << 0 << 0;
    QTest::newRow("fixed partly beyond the corner") << int{cpFixed} << 750 << 590 << 400 << 700 << 580;
  }
  void captionPlacement() {
    QFETCH(int, position);
    QFETCH(int, fixedX);
    QFETCH(int, fixedY);
    QFETCH(int, imageHeight);
    // The arguments are the position kind, the fixed x and y, the surface width and height, the
    // text width and height, and the image height.
    const CaptionPoint at = PlaceCaption(position, fixedX, fixedY, 800, 600, 100, 20, imageHeight);
    QTEST(at.x, "x");
    QTEST(at.y, "y");
  }

  void captionIsDrawnAfterEachFrame() {
    Shown w(200, 100);
    w.surface->SetManual(true);
    // Black on black means only the white caption can push a pixel's grey above 128.
    w.surface->SetStyle(0);
    w.surface->SetColor(0x000000);
    QFont font;
    font.setPixelSize(20);
    w.surface->CaptionFont = {font, Qt::white};
    w.surface->CaptionText = "MMMM";
    w.surface->CaptionPosition = cpTopOfScreen;
    QImage black(200, 100, QImage::Format_RGB32);
    black.fill(Qt::black);
    const PictureHolder p{black};
    w.surface->SetPicture(&p);
    auto whitePixels = [&] {
      const QImage shot = w.surface->grab().toImage();
      int n = 0;
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) n += qGray(shot.pixel(x, y)) > 128;
      return n;
    };
    // Before any frame, no caption is drawn.
    QCOMPARE(whitePixels(), 0);
    w.surface->StartTransition();
    w.surface->SetProgress(50);
    const int lit = whitePixels();
    QVERIFY(lit > 20);
    // After the slide's last frame the caption stays through full repaints and exposes.
    w.surface->SetProgress(100);
    w.surface->StopTransition();
    // Once the run has stopped, a full Repaint and a region update must both draw the caption
    // again, keeping the same count.
    w.surface->Repaint();
    QTest::qWait(20);
    QCOMPARE(whitePixels(), lit);
    w.surface->update(0, 0, 200, 100);
    QTest::qWait(20);
    QCOMPARE(whitePixels(), lit);
    // A frame without caption text takes it away; a bare background has none either.
    w.surface->CaptionText.clear();
    // A frame drawn with empty caption text shows no caption.
    w.surface->StartTransition();
    w.surface->SetProgress(60);
    QCOMPARE(whitePixels(), 0);
    w.surface->StopTransition();
    w.surface->CaptionText = "MMMM";
    w.surface->StartTransition();
    w.surface->SetProgress(70);
    w.surface->StopTransition();
    QVERIFY(whitePixels() > 20);
    // ClearScreen leaves only the background, which has no caption.
    w.surface->ClearScreen();
    QTest::qWait(20);
    QCOMPARE(whitePixels(), 0);
  }
};

QTEST_MAIN(SurfaceTest)
#include "SurfaceTest.moc"
