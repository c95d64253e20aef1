/*
 * Times loading a 24-megapixel JPEG fitted into a 1920 x 1080 box, with and without scaled
 * decoding, and decoding a 4000 x 3000 GIF, beside a plain copy of a full-size 24-bit bitmap for
 * scale. Each input is encoded once in memory on first use by a function-local static, so encoding
 * stays outside every timed loop. Each loop only decodes and keeps the bitmap's data from being
 * optimised away.
 */
#include <benchmark/benchmark.h>

#include <gif_lib.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/Decoders.h"
#include "support/BenchJpeg.h"

namespace {

constexpr int kPhotoW = 6000, kPhotoH = 4000;  // 24 megapixels

// Smooth light falling across a scene, some texture and sensor noise: compresses
// the way a camera photo does, unlike flat colour or pure noise.
uint8_t PhotoSample(int x, int y, int c, uint32_t& state) {
  // One linear congruential step per sample; because the state is shared, the noise repeats
  // between runs only because rows are filled top to bottom from seed 1.
  state = state * 1664525u + 1013904223u;
  const double fx = double(x) / kPhotoW, fy = double(y) / kPhotoH;
  const double light = 110 + 80 * std::sin(3 * fx + 2 * fy + c);
  const double texture = 25 * std::sin(x * 0.07 + c) * std::cos(y * 0.05);
  // The top four bits give noise from -8 to 7; clamping to 0..255 before the cast keeps bright or
  // dark samples from wrapping.
  return static_cast<uint8_t>(std::fmax(0, std::fmin(255, light + texture + int(state >> 28) - 8)));
}

const std::vector<uint8_t>& Photo() {
  static const std::vector<uint8_t> jpeg = [] {
    uint32_t state = 1;
    // Channel c also shifts the light's phase, so the three channels differ.
    return dorix::bench::EncodeJpeg(kPhotoW, kPhotoH, 90, [&state](int y, uint8_t* rgb) {
      for (int x = 0; x < kPhotoW; ++x)
        for (int ch = 0; ch < 3; ++ch) rgb[x * 3 + ch] = PhotoSample(x, y, ch, state);
    });
  }();
  return jpeg;
}

// giflib's write callback: appends each block to the vector passed as UserData and reports all
// size bytes written.
int AppendBytes(GifFileType* gif, const GifByteType* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + size);
  return size;
}

// A 4000 x 3000 GIF of an ordered-dither gradient over a 256-colour palette.
const std::vector<uint8_t>& LargeGif() {
  static const std::vector<uint8_t> gif = [] {
    constexpr int w = 4000, h = 3000;
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* g = EGifOpen(&bytes, &AppendBytes, &error);
    GifColorType colors[256];
    for (int i = 0; i < 256; ++i)
      colors[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                   static_cast<GifByteType>(i * 7)};
    ColorMapObject* map = GifMakeMapObject(256, colors);
    EGifPutScreenDesc(g, w, h, 8, 0, map);
    EGifPutImageDesc(g, 0, 0, w, h, false, nullptr);
    std::vector<GifPixelType> line(w);
    for (int y = 0; y < h; ++y) {
      // Bands every 16 columns and 12 rows, plus a 2-bit dither from x ^ y, masked to a palette
      // index: x 40, y 30 gives 2 + 2 + (54 & 3 = 2) = 6.
      for (int x = 0; x < w; ++x)
        line[x] = static_cast<GifPixelType>((x / 16 + y / 12 + ((x ^ y) & 3)) & 0xff);
      EGifPutLine(g, line.data(), w);
    }
    EGifCloseFile(g, &error);
    GifFreeMapObject(map);
    return bytes;
  }();
  return gif;
}

// The 6000 x 4000 photo fitted into 1920 x 1080 is limited by height: 1080 / 4000 = 0.27, so its
// width is 1620, as the label says.
void JpegIntoScreen(benchmark::State& state, bool scaled) {
  const std::vector<uint8_t>& jpeg = Photo();
  for (auto _ : state) {
    dorix::Bitmap b = dorix::DecodeJpeg(jpeg.data(), jpeg.size(), {1920, 1080}, scaled);
    benchmark::DoNotOptimize(b.Data());
  }
  state.SetLabel("24 MP -> 1620x1080");
}

}  // namespace

// Load-and-fit of a 24-megapixel photo into a 1920 x 1080 screen.
static void BM_JpegFitFullDecode(benchmark::State& state) {
  JpegIntoScreen(state, false);
}
static void BM_JpegFitScaledDecode(benchmark::State& state) {
  JpegIntoScreen(state, true);
}
// MinTime(2) runs each case for at least two seconds, since one decode takes long enough that a
// few iterations would be noisy.
BENCHMARK(BM_JpegFitFullDecode)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_JpegFitScaledDecode)->Unit(benchmark::kMillisecond)->MinTime(2);

// For scale: copying the full-size 24-bit bitmap once (72 MB).
static void BM_MemcpyFullBitmap(benchmark::State& state) {
  std::vector<uint8_t> from(size_t{kPhotoW} * kPhotoH * 3, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    // Makes the copied bytes count as observed, so the memcpy cannot be dropped as a dead store.
    benchmark::ClobberMemory();
  }
  // Lets the report show throughput: 72,000,000 bytes per iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(from.size()));
}
BENCHMARK(BM_MemcpyFullBitmap)->Unit(benchmark::kMillisecond);

static void BM_GifDecode4000x3000(benchmark::State& state) {
  const std::vector<uint8_t>& gif = LargeGif();
  for (auto _ : state) {
    dorix::Bitmap b = dorix::DecodeGif(gif.data(), gif.size());
    benchmark::DoNotOptimize(b.Data());
  }
}
BENCHMARK(BM_GifDecode4000x3000)->Unit(benchmark::kMillisecond);
