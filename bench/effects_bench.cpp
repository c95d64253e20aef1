// Frame cost of every transition style against the floor: a memcpy of the same
// frame, timed in the same iteration. The counters are the median frame time
// ("ratio_median") and the fastest frame over the fastest memcpy ("ratio", the cost with
// the least interference). Both are the thread's own processor time, so that a machine
// busy with other work (which preempts a long frame far more often than a short copy)
// does not inflate them.
//
// A style's frame is timed as a running show draws it: over the frame one step (4 %)
// before, which the renderer only updates where the two differ. The same frame drawn
// from scratch, as a jump in manual mode draws it, is timed beside it ("ratio_scratch").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <tuple>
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

// Runs work and a memcpy of one frame in every iteration and reports the ratio; prepare
// runs before each work, untimed, and alsoWork (when given) after the memcpy, timed
// as "ratio_scratch".
template <typename Prepare, typename Work, typename AlsoWork>
void Measure(benchmark::State& state, Pictures& pics, Prepare prepare, Work work, AlsoWork alsoWork) {
  std::vector<double> frame, floor, also;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    prepare();
    const double t0 = ThreadSeconds();
    work();
    const double t1 = ThreadSeconds();
    std::memcpy(pics.scratch.Data(), pics.oldImage.Data(), pics.oldImage.SizeInBytes());
    benchmark::ClobberMemory();
    const double t2 = ThreadSeconds();
    alsoWork();
    const double t3 = ThreadSeconds();
    frame.push_back(t1 - t0);
    floor.push_back(t2 - t1);
    also.push_back(t3 - t2);
    // The whole iteration counts towards the benchmark's minimum time, so that a frame
    // much quicker than the ones around it does not multiply the iterations.
    state.SetIterationTime(t3 - start);
  }
  const double fastest = *std::min_element(frame.begin(), frame.end());
  const double floorFastest = *std::min_element(floor.begin(), floor.end());
  const double f = Median(frame), m = Median(floor);
  state.counters["ratio"] = fastest / floorFastest;
  state.counters["ratio_median"] = f / m;
  state.counters["frame_ms"] = f * 1e3;
  state.counters["memcpy_ms"] = m * 1e3;
  if (also.back() > 0)
    state.counters["ratio_scratch"] = *std::min_element(also.begin(), also.end()) / floorFastest;
}

template <typename Work>
void Measure(benchmark::State& state, Pictures& pics, Work work) {
  Measure(
      state, pics, [] {}, work, [] {});
}

// Each measured frame's ratio (over the last frame, and from scratch), for the table at
// the end, by style, frame width and progress. The benchmark library calls a benchmark a
// few times with growing iteration counts before the run it reports; each call
// overwrites the one before, so that the table holds the reported runs alone.
struct Cell {
  double ratio = 0, scratch = 0;
};
std::map<std::tuple<int, int, int>, Cell>& Cells() {
  static std::map<std::tuple<int, int, int>, Cell> cells;
  return cells;
}

// The rotations may take 3 copies' time, every other style 2.
double LimitOf(int style) {
  return style >= 119 && style <= 122 ? 3.0 : 2.0;
}

void BM_Style(benchmark::State& state) {
  const int style = static_cast<int>(state.range(0)), progress = static_cast<int>(state.range(1));
  const int w = static_cast<int>(state.range(2)), h = static_cast<int>(state.range(3));
  Pictures pics(w, h);
  dorix::FrameRenderer renderer;
  dorix::Random random(7);
  constexpr int kStep = 4;
  Measure(
      state, pics,
      [&] {
        renderer.Render(style, progress - kStep, kStep, pics.oldImage, pics.newImage, pics.screen, random);
      },
      [&] {
        renderer.Render(style, progress, kStep, pics.oldImage, pics.newImage, pics.screen, random, {},
                        dorix::FrameStart::AfterLastFrame);
        benchmark::DoNotOptimize(pics.screen.Data());
      },
      [&] {
        renderer.Render(style, progress, kStep, pics.oldImage, pics.newImage, pics.screen, random);
        benchmark::DoNotOptimize(pics.screen.Data());
      });
  Cells()[{style, w, progress}] = {state.counters["ratio"], state.counters["ratio_scratch"]};
}

// Every style measured, one row each: its worst frame against a memcpy of the frame
// at each size, and the styles over their limit.
void PrintStyleTable() {
  if (Cells().empty()) return;
  // The slowest progress of each style at each width.
  std::map<std::pair<int, int>, double> worst, worstFromScratch;
  std::set<int> widths, styles;
  for (const auto& [key, cell] : Cells()) {
    const auto [style, w, progress] = key;
    styles.insert(style);
    widths.insert(w);
    worst[{style, w}] = std::max(worst[{style, w}], cell.ratio);
    worstFromScratch[{style, w}] = std::max(worstFromScratch[{style, w}], cell.scratch);
  }
  std::printf(
      "\nTransition frame cost: the slowest measured progress of each style, in copies of the frame,\n"
      "drawn over the frame before as a show does (and from scratch, for a jump)\n");
  std::printf("(limit 2, the rotations 119..122 3; * over the limit)\n%6s", "style");
  for (int w : widths) std::printf("  %9s %9s", (std::to_string(w) + " px").c_str(), "(scratch)");
  std::printf("\n");
  std::vector<std::pair<double, std::string>> over;
  for (int style : styles) {
    std::printf("%6d", style);
    for (int w : widths) {
      const auto it = worst.find({style, w});
      if (it == worst.end()) {
        std::printf("  %9s %9s", "-", "");
        continue;
      }
      const bool bad = it->second > LimitOf(style);
      std::printf("  %8.2f%c (%7.2f)", it->second, bad ? '*' : ' ', worstFromScratch[{style, w}]);
      if (bad)
        over.emplace_back(it->second / LimitOf(style), std::to_string(style) + " at " + std::to_string(w));
    }
    std::printf("\n");
  }
  std::sort(over.rbegin(), over.rend());
  std::printf("%zu of %zu over the limit", over.size(), worst.size());
  for (size_t i = 0; i < over.size() && i < 10; ++i)
    std::printf("%s %s (%.2f of its limit)", i ? "," : "; worst:", over[i].second.c_str(), over[i].first);
  std::printf("\n");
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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  PrintStyleTable();
  benchmark::Shutdown();
  return 0;
}
