// A frame of the video, caption and all, looks as the show's surface draws it.
#include <QApplication>
#include <QPainter>
#include <QtTest>
#include <atomic>

#include "VideoProbe.h"
#include "export/QtShowMedia.h"
#include "export/VideoExport.h"
#include "runtime/CaptionFont.h"
#include "show/EffectSurface.h"
#include "support/TestSupport.h"

using namespace dorix;
using dorix::test::Scratch;

// Both sides of the comparison come from the same project file, so any difference between them
// lies in how the caption and picture are drawn: the exported video's last frame against a live
// EffectSurface grabbed at the end of the same slide.
class CaptionLookTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row picks a caption position with one font key, and the last row also sets StetchImage=1,
  // which the surface receives through SetStretch at the end of the test.
  void captionMatchesTheSurface_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("font");
    QTest::addColumn<bool>("stretch");
    QTest::newRow("below the image, bold") << 1 << "FontBold=1" << false;
    QTest::newRow("top of the screen, italic") << 4 << "FontItalic=1" << false;
    QTest::newRow("fixed, underlined") << 5 << "FontUnderline=1" << false;
    QTest::newRow("stretched, bottom of the screen") << 3 << "FontBold=0" << true;
  }
  void captionMatchesTheSurface() {
    QFETCH(int, position);
    QFETCH(QString, font);
    QFETCH(bool, stretch);
    constexpr int kW = 320, kH = 240;
    Scratch dir;
    // Red varies along x and blue along y, so a picture shifted or scaled differently in the two
    // drawings raises the error over the whole frame, not only at the caption.
    QImage picture(200, 120, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(40 + x / 2, 90, 160 - y));
    const std::string file = dir.Path("Harbour.bmp");
    QVERIFY(picture.save(QString::fromStdString(file), "BMP"));
    // The caption's extra text plus the picture's name gives the text the surface is handed
    // directly at CaptionText below; FontColor is the yellow that the row scan looks for.
    const QStringList lines = {"[Set]",
                               "BackgroundColor=4210752",
                               stretch ? "StetchImage=1" : "StetchImage=0",
                               "[Caption]",
                               "Position=" + QString::number(position),
                               "X=40",
                               "Y=30",
                               "AddtionalText=\"At the \"",
                               "FontName=DejaVu Sans",
                               "FontSize=14",
                               "FontColor=65535",
                               font,
                               "[Pictures]",
                               "Harbour.bmp=1"};
    const std::string project = dir.Write("look.dor", lines.join('\n').toUtf8());

    ExportJob job;
    job.project = project;
    job.output = dir.Path("look.mp4");
    job.width = kW;
    job.height = kH;
    std::atomic<bool> cancel{false};
    QCOMPARE(ExportVideo(job, {}, cancel).status, ExportResult::Done);
    const VideoInfo info = ProbeVideo(QString::fromStdString(job.output));
    // The last frame (index videoFrames - 1) is taken because it is where the slide has fully
    // arrived, the state the surface reaches at progress 100.
    const QImage video = DecodeVideoFrame(QString::fromStdString(job.output), info.videoFrames - 1);
    QVERIFY(!video.isNull());

    // The show's surface, set up as the show sets it up, after the same slide.
    SaverContext ctx;
    // Reloading the project gives the same settings the export read, and they drive every setter
    // on the surface below.
    LoadProjectFile(ctx, project);
    const SaverSetting& s = ctx.Setting;
    QWidget window;
    window.resize(kW, kH);
    auto* surface = new EffectSurface(&window);
    surface->SetAutoSize(false);
    surface->SetAlign(alClient);
    surface->SetCenter(true);
    surface->SetColor(s.BackgroundColor);
    surface->SetStretch(s.Stretch);
    surface->ShrinkToFit = true;
    // Manual mode with style 0 lets SetProgress(100) put the transition straight at its end before
    // the grab.
    surface->SetManual(true);
    surface->SetStyle(0);
    surface->CaptionPosition = s.CaptionPosition;
    surface->CaptionX = s.CaptionX;
    surface->CaptionY = s.CaptionY;
    surface->CaptionFont = {CaptionFontOf(s), CaptionColorOf(s)};
    surface->CaptionText = "At the Harbour";
    window.show();
    // Grabbing before the window is exposed could capture an unpainted widget.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    surface->LoadPictureFile(file);
    surface->StartTransition();
    surface->SetProgress(100);
    const QImage screen = surface->grab().toImage();

    // Where the caption is: the rows with its yellow.
    int top = kH, bottom = -1;
    // A pixel counts as caption when red and green exceed 200 and blue is under 80, which the
    // gradient picture and the grey background never reach.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (qRed(screen.pixel(x, y)) > 200 && qGreen(screen.pixel(x, y)) > 200 &&
            qBlue(screen.pixel(x, y)) < 80) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    // At least two caption rows are required, so a single stray pixel does not pass as a caption.
    QVERIFY2(bottom > top, "no caption on the screen");
    // Encoder losses on the band of the caption's sharp, coloured edges measure 5 to 6
    // levels a channel; a caption one pixel off measures over 12.
    const QRect band(0, std::max(0, top - 2), kW, bottom - top + 5);
    const double error = MeanAbsoluteError(video.copy(band), screen.copy(band));
    qInfo("caption band: mean absolute error %.2f", error);
    QVERIFY2(error < 8.0, qPrintable(QString::number(error)));
    // Outside the caption, both drawings show the same picture on the same background, so the
    // whole frame must agree more closely than the band does.
    QVERIFY2(MeanAbsoluteError(video, screen) < 4.0,
             qPrintable(QString::number(MeanAbsoluteError(video, screen))));
  }
};

// A full QApplication is needed here because the test builds a QWidget window.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  CaptionLookTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "CaptionLookTest.moc"
