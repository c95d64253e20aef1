// Frame cost of every transition style against the floor: a memcpy of the same
// frame, timed in the same iteration. The "ratio" counter is the median frame time
// over the median memcpy time. Both are the thread's own CPU time, so that a machine
// busy with other work (which preempts a long frame far more often than a short copy)
// does not inflate the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "base/Bitmap.h"
#include "base/Random.h"
#include "effects/DisplayConvert.h"
#include "effects/FrameRenderer.h"

namespace {

// The calling thread's CPU time, in seconds.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

dorix::Bitmap Noise(int w, int h, uint64_t seed) {
  dorix::Bitmap b(w, h);
  dorix::Random r(seed);
  for (size_t i = 0; i < b.SizeInBytes(); i += 8) {
    const uint64_t v = (static_cast<uint64_t>(r(1 << 30)) << 32) ^ static_cast<uint64_t>(r(1 << 30));
    std::memcpy(b.Data() + i, &v, std::min<size_t>(8, b.SizeInBytes() - i));
  }
  return b;
}

double Median(std::vector<double>& v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

struct Pictures {
  dorix::Bitmap oldImage, newImage, screen, scratch;
  Pictures(int w, int h) : oldImage(Noise(w, h, 1)), newImage(Noise(w, h, 2)), screen(w, h), scratch(w, h) {}
};

// Runs work and a memcpy of one frame in every iteration and reports the ratio.
template <typename Work>
void Measure(benchmark::State& state, Pictures& pics, Work work) {
  std::vector<double> frame, floor;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    work();
    const double t1 = ThreadSeconds();
    std::memcpy(pics.scratch.Data(), pics.oldImage.Data(), pics.oldImage.SizeInBytes());
    benchmark::ClobberMemory();
    const double t2 = ThreadSeconds();
    frame.push_back(t1 - t0);
    floor.push_back(t2 - t1);
    state.SetIterationTime(frame.back());
  }
  const double f = Median(frame), m = Median(floor);
  state.counters["ratio"] = f / m;
  state.counters["frame_ms"] = f * 1e3;
  state.counters["memcpy_ms"] = m * 1e3;
}

void BM_Style(benchmark::State& state) {
  const int style = static_cast<int>(state.range(0)), progress = static_cast<int>(state.range(1));
  const int w = static_cast<int>(state.range(2)), h = static_cast<int>(state.range(3));
  Pictures pics(w, h);
  dorix::FrameRenderer renderer;
  dorix::Random random(7);
  Measure(state, pics, [&] {
    renderer.Render(style, progress, 4, pics.oldImage, pics.newImage, pics.screen, random);
    benchmark::DoNotOptimize(pics.screen.Data());
  });
}

void BM_DisplayConversion(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Pictures pics(w, h);
  std::vector<uint8_t> display(static_cast<size_t>(w) * h * 4);
  const dorix::PixelPlane out{display.data(), w, h, static_cast<size_t>(w) * 4, 4};
  Measure(state, pics, [&] {
    dorix::ConvertToDisplay(dorix::PlaneOf(std::as_const(pics.screen)), {0, 0, w, h}, out, 0, 0);
    benchmark::DoNotOptimize(display.data());
  });
}

void StyleArgs(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}})
    for (int style = 1; style <= 127; ++style)
      for (int p : {25, 50, 75}) b->Args({style, p, w, h});
}

}  // namespace

BENCHMARK(BM_Style)->Apply(StyleArgs)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayConversion)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
