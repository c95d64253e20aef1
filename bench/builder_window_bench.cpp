// The builder's window on the offscreen platform:
//  - shown with a project of 1,200 pictures: from creating the window until all
//    entries are listed and the first thumbnail is drawn (goal: under 1 s);
//  - the longest time the event loop does not answer while both live previews run
//    (goal: never over 100 ms), measured by a 5 ms timer probe;
//  - the same from Build's click until its 19 pictures (12-MP photos) are checked, as
//    the compiler would then start (goal: under 100 ms; the check runs beside).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <string>

#include "builder/window/BuilderWindow.h"
#include "builder/window/SaverBuildPage.h"
#include "platform/Trace.h"
#include "runtime/Settings.h"
#include "support/BenchJpeg.h"

namespace {

using dorix::BuilderWindow;
using dorix::SaverContext;

// A builder in a folder of its own whose working settings list count pictures; the
// first ones are real photos, the rest copies of a small one.
struct Project {
  QTemporaryDir dir;
  SaverContext ctx;

  explicit Project(int count) {
    const QString build = QStringLiteral(DORIX_BUILD_DIR);
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    QFile::copy(build + "/DorixSaver.001", dir.path() + "/DorixSaver.001");
    QByteArray settings = "[Set]\nImageInterval=1\nEffectSpeed=1\n[Pictures]\n";
    for (int i = 0; i < count; ++i) {
      const QString path = dir.path() + QStringLiteral("/p%1.jpg").arg(i, 4, 10, QChar('0'));
      QFile::copy(build + (i % 2 ? "/t2.jpg" : "/t1.jpg"), path);
      settings += path.toUtf8() + "=1\n";
    }
    QFile f(dir.path() + "/dorixsaver.002");
    f.open(QIODevice::WriteOnly);
    f.write(settings);
    f.close();
    dorix::LoadSettings(ctx, (dir.path() + "/dorixsaver").toStdString());
  }
};

void BM_ShowWith1200Pictures(benchmark::State& state) {
  Project project(1200);
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    {
      BuilderWindow form(project.ctx);
      form.show();
      QApplication::processEvents();
      auto* list = form.findChild<QListWidget*>("ImageList");
      auto* thumbnail = form.findChild<QLabel*>("ThumbnailLabel");
      if (list->count() != 1200 || thumbnail->pixmap().isNull()) state.SkipWithError("not shown");
      state.SetIterationTime(clock.nsecsElapsed() / 1e9);
      state.counters["shown_ms"] = clock.nsecsElapsed() / 1e6;
    }
    // Bring back the working file's state: nothing was saved, but stay exact.
    project.ctx.Setting.PictureList.clear();
  }
}
BENCHMARK(BM_ShowWith1200Pictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LongestStallWhilePreviewsRun(benchmark::State& state) {
  Project project(12);
  BuilderWindow form(project.ctx);
  form.show();
  form.ThumbnailPreviewClick();
  for (QToolButton* item : form.findChildren<QToolButton*>())
    if (item->text().remove('&') == "Effects") item->click();
  form.StoreToSettings(dorix::builder::WriteLists::No);
  for (auto _ : state) {
    qint64 longest = 0;
    QElapsedTimer since;
    since.start();
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
    probe.start();
    QElapsedTimer run;
    run.start();
    while (run.elapsed() < 4000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    probe.stop();
    state.SetIterationTime(run.elapsed() / 1e3);
    state.counters["longest_stall_ms"] = static_cast<double>(longest);
  }
}
BENCHMARK(BM_LongestStallWhilePreviewsRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LongestStallWhileBuildChecksPictures(benchmark::State& state) {
  constexpr int kPhotos = 19;
  Project project(0);
  const QString folder = project.dir.path();
  const std::vector<uint8_t> photo = dorix::bench::EncodeJpeg(4000, 3000, 90, [](int y, uint8_t* rgb) {
    for (int x = 0; x < 4000; ++x) {
      rgb[x * 3] = static_cast<uint8_t>(x * 7 + y);
      rgb[x * 3 + 1] = static_cast<uint8_t>(y * 3);
      rgb[x * 3 + 2] = static_cast<uint8_t>(x ^ y);
    }
  });
  QStringList photos;
  for (int i = 0; i < kPhotos; ++i) {
    QFile f(folder + QStringLiteral("/photo%1.jpg").arg(i));
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(photo.data()), static_cast<qint64>(photo.size()));
    photos << f.fileName();
  }
  // A compiler that never reports: the run stays until the window stops it.
  QDir().mkpath(folder + "/Compile");
  QFile compiler(folder + "/Compile/dorixbuild.exe");
  compiler.open(QIODevice::WriteOnly);
  compiler.write("#!/bin/sh\nexec sleep 60\n");
  compiler.close();
  compiler.setPermissions(compiler.permissions() | QFile::ExeOwner);
  project.ctx.Location.InstallDir = (folder + "/").toStdString();
  for (auto _ : state) {
    BuilderWindow form(project.ctx);
    form.show();
    form.AddPictureFiles(photos);
    QApplication::processEvents();
    qint64 longest = 0;
    QElapsedTimer since;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
    QElapsedTimer run;
    run.start();
    since.start();
    probe.start();
    form.Build(folder + "/Show");
    const QString checking = QString::fromLatin1(dorix::SaverBuildPage::kCheckingTitle);
    while (form.BuildPage->StatusGroup->title() == checking)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    longest = std::max(longest, since.elapsed());
    probe.stop();
    state.SetIterationTime(run.elapsed() / 1e3);
    state.counters["check_ms"] = static_cast<double>(run.elapsed());
    state.counters["longest_stall_ms"] = static_cast<double>(longest);
  }
}
BENCHMARK(BM_LongestStallWhileBuildChecksPictures)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
