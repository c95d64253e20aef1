#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QGuiApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "export/QtShowMedia.h"
#include "media/GuiApplication.h"

// What exporting the demo show costs: how much faster than real time it runs, the
// peak memory of the process, and where the time goes (rendering the show, converting
// colours, encoding, the music).

namespace {

void EnsureApplication() {
  static const std::unique_ptr<QGuiApplication> app = dorix::EnsureGuiApplication();
}

// Processor time of every thread of the process, for a machine that others share.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ExportDemo(benchmark::State& state, const char* extension) {
  EnsureApplication();
  const std::string out = "/tmp/dorix-export-bench-" + std::to_string(getpid()) + extension;
  dorix::ExportJob job;
  job.project = DORIX_DEMO_PROJECT;
  job.output = out;
  job.width = 1920;
  job.height = 1080;
  job.fps = 30;
  std::atomic<bool> cancel{false};
  dorix::ExportResult result;
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    const double c0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    result = dorix::ExportVideo(job, {}, cancel);
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu = CpuSeconds() - c0;
    if (result.status != dorix::ExportResult::Done) {
      state.SkipWithError(result.error.c_str());
      break;
    }
  }
  std::filesystem::remove(out);
  const double video = static_cast<double>(result.videoFrames) / job.fps;
  const dorix::ExportStats& s = result.stats;
  state.counters["video_s"] = video;
  state.counters["x_realtime"] = wall > 0 ? video / wall : 0;
  state.counters["cpu_s"] = cpu;
  state.counters["peak_MB"] = PeakMegabytes();
  // Encoding runs beside the rest, so the stages' shares are of their summed time.
  const double stages = s.renderSeconds + s.convertSeconds + s.encodeSeconds + s.audioSeconds;
  state.counters["render_pct"] = 100 * s.renderSeconds / stages;
  state.counters["convert_pct"] = 100 * s.convertSeconds / stages;
  state.counters["encode_pct"] = 100 * s.encodeSeconds / stages;
  state.counters["music_pct"] = 100 * s.audioSeconds / stages;
}

}  // namespace

BENCHMARK_CAPTURE(BM_ExportDemo, mp4, ".mp4")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_ExportDemo, webm, ".webm")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
