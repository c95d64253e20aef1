// What the show does to a decoded picture on its main thread before a slide: shrunk to
// fit and framed, or, stretched, made the screen's size. A 24-megapixel photo reaches
// this step already decoded into the box (1440 x 1080 on a 1920 x 1080 screen), a small
// GIF at its own size.
#include <benchmark/benchmark.h>

#include <QImage>

#include "effects/PicturePreparation.h"

namespace {

QImage Gradient(int width, int height) {
  QImage image(width, height, QImage::Format_BGR888);
  for (int y = 0; y < height; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      row[x * 3] = static_cast<uchar>(x);
      row[x * 3 + 1] = static_cast<uchar>(y);
      row[x * 3 + 2] = static_cast<uchar>(x + y);
    }
  }
  return image;
}

void BM_Prepare(benchmark::State& state) {
  const QImage picture = Gradient(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const auto frame = static_cast<dorix::PictureFrame>(state.range(2));
  const dorix::PictureFitting fit{1920, 1080, 0, true, frame};
  dorix::PicturePreparer preparer;
  dorix::Rect imageRect;
  for (auto _ : state) benchmark::DoNotOptimize(preparer.Prepare(picture, "photo.jpg", fit, imageRect));
}

constexpr int kCover = static_cast<int>(dorix::PictureFrame::CoverPrevious);
constexpr int kFill = static_cast<int>(dorix::PictureFrame::FillClient);

}  // namespace

BENCHMARK(BM_Prepare)
    ->ArgNames({"w", "h", "frame"})
    ->Args({1440, 1080, kCover})
    ->Args({1440, 1080, kFill})
    ->Args({400, 300, kCover})
    ->Args({400, 300, kFill})
    ->Unit(benchmark::kMillisecond);
