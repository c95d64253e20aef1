/*
 * Times loading a settings file whose [Pictures] section holds many full paths, and rewriting that
 * section. Each benchmark creates its own mkdtemp folder, writes the input, runs the timed loop,
 * and then removes the file and the folder.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/ProjectSections.h"
#include "runtime/Settings.h"

// Loading a project whose picture list holds many full paths.
static void BM_LoadSettingsManyPictures(benchmark::State& state) {
  // mkdtemp rewrites the XXXXXX in place, so dir holds the created path afterwards.
  char dir[] = "/tmp/dorix-bench-XXXXXX";
  if (!mkdtemp(dir)) state.SkipWithError("mkdtemp");
  const std::string folder = std::string(dir) + "/";
  std::string ini = "[Pictures]\n";
  // Each line is a full path marked 1. With range 100 this gives 100 lines, from "picture-0.jpg=1"
  // to "picture-99.jpg=1".
  for (int i = 0; i < state.range(0); ++i) ini += folder + "picture-" + std::to_string(i) + ".jpg=1\n";
  ini += "[Set]\nImageInterval=5\n";
  const std::string file = folder + "show.002";
  FILE* f = std::fopen(file.c_str(), "w");
  std::fputs(ini.c_str(), f);
  std::fclose(f);
  for (auto _ : state) {
    // A new context in each iteration means every load starts with an empty picture list.
    dorix::SaverContext ctx;
    ctx.Location.ExeDir = folder;
    ctx.Location.SettingsFileName = file;
    dorix::LoadSettingsFile(ctx);
    benchmark::DoNotOptimize(ctx.Setting.PictureList.size());
  }
  std::remove(file.c_str());
  rmdir(dir);
}
BENCHMARK(BM_LoadSettingsManyPictures)->Arg(100)->Arg(1200)->Unit(benchmark::kMillisecond);

// The builder's save of a long picture list: the section replaced as one file write.
static void BM_WriteLongPictureSection(benchmark::State& state) {
  char dir[] = "/tmp/dorix-bench-XXXXXX";
  if (!mkdtemp(dir)) state.SkipWithError("mkdtemp");
  const std::string folder = std::string(dir) + "/";
  std::vector<dorix::MediaEntry> entries;
  for (int i = 0; i < state.range(0); ++i)
    entries.push_back({folder + "holiday/picture-" + std::to_string(i) + ".jpg", i % 7 != 0});
  const std::string file = folder + "show.002";
  dorix::IniFile ini(file);
  ini.WriteInteger("Set", "ImageInterval", 5);
  // Each iteration writes the same entries, so the section is replaced with identical content
  // every time.
  for (auto _ : state) dorix::WriteMediaSection(ini, dorix::MediaSection::Pictures, entries);
  std::remove(file.c_str());
  rmdir(dir);
}
BENCHMARK(BM_WriteLongPictureSection)->Arg(100)->Arg(1200)->Unit(benchmark::kMillisecond);
