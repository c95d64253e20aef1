#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "builder/project/InstallScript.h"
#include "platform/Process.h"

// A build from the project to the installer: the script and settings file written,
// then dorixbuild.exe packing the installer, as the builder runs it.

namespace {

namespace fs = std::filesystem;

struct BuildSetup {
  std::string root;  // scratch folder, ends in '/'
  dorix::builder::BuildNames names;
  dorix::builder::BuildProject project;
  std::unique_ptr<dorix::IniFile> working;

  explicit BuildSetup(const std::string& tag) {
    char tmpl[] = "/tmp/dorix-build-bench-XXXXXX";
    root = std::string(mkdtemp(tmpl)) + "/";
    fs::create_directories(root + "builder/Compile");
    fs::copy_file(std::string(DORIX_BUILD_DIR) + "/DorixSaver.scr", root + "builder/DorixSaver.scr");
    std::ofstream(root + "builder/DorixSaver.001") << "[Arc Wiping]\nLeft=1\n";
    std::ofstream(root + "builder/work.002") << "[Set]\nImageInterval=3\n[Caption]\nPosition=3\n";
    working = std::make_unique<dorix::IniFile>(root + "builder/work.002");
    dorix::Random random(1);
    names = dorix::builder::MakeBuildNames(root + "out/" + tag, tag, root + "builder/", root + "builder/",
                                           std::string(DORIX_BUILD_DIR) + "/", random);
    project.working = working.get();
    project.website = "http://";
  }
  ~BuildSetup() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  bool Build() {
    dorix::builder::WriteInstallScript(names, project);
    const auto r = dorix::platform::RunProcess(
        {std::string(DORIX_BUILD_DIR) + "/Compile/dorixbuild.exe", names.ScriptFile()});
    return r.status == 0;
  }
};

void Run(benchmark::State& state, BuildSetup& setup) {
  for (auto _ : state)
    if (!setup.Build()) state.SkipWithError("dorixbuild.exe failed");
  state.counters["installer_MB"] = double(fs::file_size(setup.names.outputFile)) / 1e6;
}

}  // namespace

// The demo show: four pictures, a tune, a readme. Goal: under 5 s.
static void BM_BuildDemo(benchmark::State& state) {
  BuildSetup setup("Demo");
  for (const char* p : {"Sunset.jpg", "Lagoon.jpg", "Meadow.gif", "Dusk.bmp"})
    setup.project.pictures.push_back(std::string(DORIX_SOURCE_DIR) + "/data/demo/" + p);
  setup.project.music = {std::string(DORIX_SOURCE_DIR) + "/data/demo/Tune.mid"};
  setup.project.readme = "A demo show.";
  Run(state, setup);
}
BENCHMARK(BM_BuildDemo)->Unit(benchmark::kMillisecond)->Iterations(3);

// 200 pictures of 5 MB. Their bytes are random: a photo's JPEG data is as good as
// incompressible, and so is this. Goal: under 30 s.
static void BM_Build200Pictures(benchmark::State& state) {
  BuildSetup setup("Big");
  std::mt19937_64 random(5);
  std::string bytes(5 * 1000 * 1000, '\0');
  for (int i = 0; i < 200; ++i) {
    for (size_t j = 0; j + 8 <= bytes.size(); j += 8) {
      const uint64_t v = random();
      std::memcpy(&bytes[j], &v, 8);
    }
    const std::string path = setup.root + "pics/photo-" + std::to_string(i) + ".jpg";
    fs::create_directories(setup.root + "pics");
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    setup.project.pictures.push_back(path);
  }
  Run(state, setup);
}
BENCHMARK(BM_Build200Pictures)->Unit(benchmark::kMillisecond)->Iterations(1);
