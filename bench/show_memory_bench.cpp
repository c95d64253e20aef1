// Peak memory of the show's road for one picture on a 1920 x 1080 screen: decode into
// the screen's box, prepare (flatten, shrink, border) and start a transition, as the
// full-screen show does. Each picture goes through a child process of its own, whose
// peak resident size is the figure (counter peak_MB); the goal is under 200 MB
// whatever the picture, within the decoders' limits.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "show/EffectSurface.h"
#include "support/BenchJpeg.h"

namespace {

std::string Folder() {
  static const std::string dir = [] {
    char name[] = "/tmp/dorix-membench-XXXXXX";
    return std::string(mkdtemp(name));
  }();
  return dir;
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = Folder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

void Put16(std::vector<uint8_t>& v, unsigned x) {
  v.push_back(x & 0xff);
  v.push_back(x >> 8 & 0xff);
}
void Put32(std::vector<uint8_t>& v, unsigned x) {
  Put16(v, x & 0xffff);
  Put16(v, x >> 16);
}

// A GIF of a few hundred bytes declaring an 11500 x 11500 screen (under the pixel
// limit) with a 1 x 1 image on it.
std::vector<uint8_t> HugeScreenGif() {
  std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(g, 11500);
  Put16(g, 11500);
  g.insert(g.end(), {0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff});  // two-colour table
  g.push_back(',');
  Put16(g, 0), Put16(g, 0), Put16(g, 1), Put16(g, 1);
  g.push_back(0);
  g.insert(g.end(), {2, 2, 0x44, 0x01, 0, ';'});
  return g;
}

// An 8-bit run-length BMP of 11500 x 11500, each row one run of end-of-line codes.
std::vector<uint8_t> HugeRleBmp() {
  constexpr int w = 11500, h = 11500;
  std::vector<uint8_t> pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; x += 255) pixels.insert(pixels.end(), {uint8_t(std::min(255, w - x)), 1});
    pixels.insert(pixels.end(), {0, 0});
  }
  pixels.insert(pixels.end(), {0, 1});
  std::vector<uint8_t> b = {'B', 'M'};
  const unsigned offset = 14 + 40 + 256 * 4;
  Put32(b, offset + static_cast<unsigned>(pixels.size()));
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40), Put32(b, w), Put32(b, h), Put16(b, 1), Put16(b, 8), Put32(b, 1 /* RLE8 */);
  Put32(b, static_cast<unsigned>(pixels.size())), Put32(b, 2835), Put32(b, 2835), Put32(b, 256), Put32(b, 0);
  for (int i = 0; i < 256; ++i) b.insert(b.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0});
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// A 1-bit BMP of 11500 x 11500: 16 MB of file, 132 megapixels of picture.
std::vector<uint8_t> HugeMonoBmp() {
  constexpr int w = 11500, h = 11500;
  const unsigned stride = (w + 31) / 32 * 4, offset = 14 + 40 + 8;
  std::vector<uint8_t> b = {'B', 'M'};
  Put32(b, offset + stride * h);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40), Put32(b, w), Put32(b, h), Put16(b, 1), Put16(b, 1), Put32(b, 0);
  Put32(b, stride * h), Put32(b, 2835), Put32(b, 2835), Put32(b, 2), Put32(b, 0);
  b.insert(b.end(), {0, 0, 0, 0, 255, 255, 255, 0});
  b.resize(b.size() + static_cast<size_t>(stride) * h, 0x5a);
  return b;
}

// A plain 24-bit BMP of 6000 x 4000: a 72 MB file.
std::vector<uint8_t> PhotoBmp24() {
  constexpr int w = 6000, h = 4000;
  const unsigned stride = (w * 3 + 3) / 4 * 4, offset = 14 + 40;
  std::vector<uint8_t> b = {'B', 'M'};
  Put32(b, offset + stride * h);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40), Put32(b, w), Put32(b, h), Put16(b, 1), Put16(b, 24), Put32(b, 0);
  Put32(b, stride * h), Put32(b, 2835), Put32(b, 2835), Put32(b, 0), Put32(b, 0);
  b.resize(b.size() + static_cast<size_t>(stride) * h, 0x80);
  return b;
}

// A flat JPEG of width x height: a few megabytes for any size.
std::vector<uint8_t> FlatJpeg(int width, int height) {
  return dorix::bench::EncodeJpeg(width, height, 75, [width](int, uint8_t* rgb) {
    std::fill(rgb, rgb + static_cast<size_t>(width) * 3, uint8_t{128});
  });
}

// The child: the show's surface on a 1920 x 1080 screen takes the picture twice (the
// second as the next slide over the first).
[[noreturn]] void ShowPicture(const std::string& file) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "show_memory_bench";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QWidget window;
  window.resize(1920, 1080);
  auto* surface = new dorix::EffectSurface(&window);
  surface->SetAutoSize(false);
  surface->SetAlign(dorix::alClient);
  surface->ShrinkToFit = true;
  surface->PadToClient = true;
  surface->SetCenter(true);
  surface->SetThreaded(false);
  surface->SetManual(true);
  surface->SetStyle(1);
  window.show();
  for (int slide = 0; slide < 2; ++slide) {
    try {
      surface->LoadDecodedPicture(
          dorix::EffectSurface::DecodePictureFile(file, surface->DecodeBox(), surface->Color()), file);
    } catch (...) {
      std::_Exit(3);
    }
    surface->StartTransition();
    surface->SetProgress(50);
    surface->SetProgress(100);
    surface->StopTransition();
  }
  std::_Exit(0);
}

double PeakMegabytes(const std::string& file) {
  const pid_t pid = fork();
  if (pid == 0) ShowPicture(file);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

void ShowPeak(benchmark::State& state, const std::string& name, std::vector<uint8_t> bytes) {
  const std::string file = WriteFile(name, bytes);
  const size_t fileBytes = bytes.size();
  // Gone before the fork: the child would count the pages it shares with us.
  std::vector<uint8_t>().swap(bytes);
  double peak = 0;
  for (auto _ : state) peak = PeakMegabytes(file);
  if (peak < 0) state.SkipWithError("the show could not take the picture");
  state.counters["peak_MB"] = peak;
  state.counters["file_KB"] = static_cast<double>(fileBytes) / 1024.0;
}

}  // namespace

static void BM_ShowPeak_SmallJpeg(benchmark::State& state) {
  ShowPeak(state, "small.jpg", FlatJpeg(640, 480));  // the baseline: Qt and the process
}
static void BM_ShowPeak_Jpeg24MP(benchmark::State& state) {
  ShowPeak(state, "photo.jpg", FlatJpeg(6000, 4000));
}
static void BM_ShowPeak_Jpeg11500(benchmark::State& state) {
  ShowPeak(state, "huge.jpg", FlatJpeg(11500, 11500));
}
static void BM_ShowPeak_GifScreen11500(benchmark::State& state) {
  ShowPeak(state, "hostile.gif", HugeScreenGif());
}
static void BM_ShowPeak_RleBmp11500(benchmark::State& state) {
  ShowPeak(state, "hostile.bmp", HugeRleBmp());
}
static void BM_ShowPeak_MonoBmp11500(benchmark::State& state) {
  ShowPeak(state, "mono.bmp", HugeMonoBmp());
}
static void BM_ShowPeak_Bmp24_24MP(benchmark::State& state) {
  ShowPeak(state, "photo.bmp", PhotoBmp24());
}
BENCHMARK(BM_ShowPeak_SmallJpeg)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPeak_Jpeg24MP)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPeak_Jpeg11500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPeak_GifScreen11500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPeak_RleBmp11500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPeak_MonoBmp11500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPeak_Bmp24_24MP)->Iterations(1)->Unit(benchmark::kMillisecond);
