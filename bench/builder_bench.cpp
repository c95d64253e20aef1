// The builder's project at scale, and the thumbnail of a camera-sized photo.
//   BM_LoadProject1200   settings read + the model filled from 1,200 pictures
//   BM_SaveProject1200   the same project saved (one replacement of the file)
//   BM_Thumbnail24MP     a 6000x4000 JPEG into the 123x94 thumbnail box (goal 150 ms)
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <fstream>

#include "builder/project/ProjectFile.h"
#include "builder/project/ProjectModel.h"
#include "media/Picture.h"

using namespace dorix;
using namespace dorix::builder;

namespace {

// A folder holding 1,200 picture files and a working settings file that lists them.
struct BigProject {
  QTemporaryDir dir;
  std::string folder = dir.path().toStdString() + "/";
  std::string exe = folder + "dorixsaver";

  BigProject() {
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder + "config"));
    std::ofstream settings(folder + "dorixsaver.002");
    settings << "[Set]\nImageInterval=5\n[Pictures]\n";
    for (int i = 0; i < 1200; ++i) {
      const std::string path = folder + "holiday-2024-photo-" + std::to_string(i) + ".jpg";
      std::ofstream(path) << "x";
      settings << path << "=" << (i % 7 ? 1 : 0) << "\n";
    }
  }
};

void BM_LoadProject1200(benchmark::State& state) {
  BigProject project;
  for (auto _ : state) {
    SaverContext ctx;
    LoadSettings(ctx, project.exe);
    ProjectModel model(ctx);
    model.LoadFromSettings();
    if (model.Images().Count() != 1200) state.SkipWithError("entries lost");
    benchmark::DoNotOptimize(model.CountLabel());
  }
}
BENCHMARK(BM_LoadProject1200)->Unit(benchmark::kMillisecond);

void BM_SaveProject1200(benchmark::State& state) {
  BigProject project;
  SaverContext ctx;
  LoadSettings(ctx, project.exe);
  ProjectModel model(ctx);
  model.LoadFromSettings();
  model.SetPictureChecked(0, true);  // marks the list, so every save rewrites it
  for (auto _ : state) SaveProject(model);
}
BENCHMARK(BM_SaveProject1200)->Unit(benchmark::kMillisecond);

// A 24-megapixel photo-like JPEG: light falling across the frame, shapes and grain,
// so it compresses the way a camera picture does.
std::string PhotoFile(const QTemporaryDir& dir) {
  QImage photo(6000, 4000, QImage::Format_RGB32);
  QPainter painter(&photo);
  QLinearGradient light(0, 0, 6000, 4000);
  light.setColorAt(0, QColor(40, 90, 160));
  light.setColorAt(0.6, QColor(230, 190, 120));
  light.setColorAt(1, QColor(60, 40, 30));
  painter.fillRect(photo.rect(), light);
  for (int i = 0; i < 60; ++i)
    painter.fillRect(QRect((i * 977) % 6000, (i * 613) % 4000, 300 + i * 7, 200 + i * 5),
                     QColor((i * 37) % 255, (i * 91) % 255, (i * 53) % 255, 120));
  painter.end();
  uint32_t grain = 1;
  for (int y = 0; y < photo.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(photo.scanLine(y));
    for (int x = 0; x < photo.width(); ++x) {
      grain = grain * 1664525u + 1013904223u;
      row[x] ^= (grain >> 29) * 0x010101u;
    }
  }
  const QString path = dir.filePath("photo.jpg");
  photo.save(path, "JPEG", 90);
  return path.toStdString();
}

void BM_Thumbnail24MP(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string photo = PhotoFile(dir);
  QImage thumbnail;
  for (auto _ : state) {
    LoadPictureToBitmap(thumbnail, photo, 123, 94, 0);
    benchmark::DoNotOptimize(thumbnail.bits());
  }
  if (thumbnail.width() > 123 || thumbnail.height() > 94) state.SkipWithError("not fitted");
}
BENCHMARK(BM_Thumbnail24MP)->Unit(benchmark::kMillisecond);

}  // namespace
