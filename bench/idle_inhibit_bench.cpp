// The watcher's inhibitions when many callers hold many: a call's cost does not grow with
// what everyone else holds (one handed back and one taken, among 200,000), and what a
// caller sends beyond the kept text costs nothing to keep.
#include <benchmark/benchmark.h>

#include <string>

#include "idle/Inhibitions.h"

using dorix::idle::Inhibitions;

namespace {

std::string Caller(int i) {
  return ":1." + std::to_string(i);
}

void BM_InhibitAndUnInhibitAmongMany(benchmark::State& state) {
  Inhibitions holds;
  const int callers = static_cast<int>(state.range(0) / static_cast<int64_t>(Inhibitions::kMaxPerCaller)) + 1;
  for (int64_t i = 0; i < state.range(0); ++i)
    holds.Add(Caller(static_cast<int>(i % callers)), "Videos", "Playing");
  const std::string caller = Caller(callers);
  for (auto _ : state) {
    const uint32_t cookie = holds.Add(caller, "Videos", "Playing");
    benchmark::DoNotOptimize(holds.Remove(cookie, caller));
  }
  state.counters["held"] = static_cast<double>(holds.Count());
}
BENCHMARK(BM_InhibitAndUnInhibitAmongMany)->Arg(1000)->Arg(200000);

// 25 MB of name and 25 MB of reason, as one hostile call sends them: kept as 2 x 256
// bytes, so the cost is the look at the text's first bytes, not its copy.
void BM_InhibitWithHugeTexts(benchmark::State& state) {
  const std::string huge(25 << 20, 'x');
  Inhibitions holds;
  for (auto _ : state) {
    const uint32_t cookie = holds.Add(":1.7", huge, huge);
    benchmark::DoNotOptimize(holds.Find(cookie)->application.size());
    holds.Remove(cookie, ":1.7");
  }
}
BENCHMARK(BM_InhibitWithHugeTexts);

}  // namespace
