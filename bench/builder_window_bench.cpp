// The builder's window on the offscreen platform:
//  - shown with a project of 1,200 pictures: from creating the window until all
//    entries are listed and the first thumbnail is drawn (goal: under 1 s);
//  - the longest time the event loop does not answer while both live previews run
//    (goal: never over 100 ms), measured by a 5 ms timer probe.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <string>

#include "builder/window/ConfigForm.h"
#include "platform/Trace.h"
#include "runtime/Settings.h"

namespace {

using dorix::SaverContext;
using dorix::TDorixConfigForm;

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
      TDorixConfigForm form(project.ctx);
      form.show();
      QApplication::processEvents();
      auto* list = form.findChild<QListWidget*>("ImageList");
      auto* thumbnail = form.findChild<QLabel*>("Image1");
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
  TDorixConfigForm form(project.ctx);
  form.show();
  form.PreviewB2Click();
  for (QToolButton* item : form.findChildren<QToolButton*>())
    if (item->text() == "Effects") item->click();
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
