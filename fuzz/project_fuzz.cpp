#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "builder/project/ProjectFile.h"

// Any bytes as a project file: loading either refuses it or fills the model, and a
// project that loaded saves and reads back with the same pictures.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    std::string f = "/tmp/dorix-fuzz-project-" + std::to_string(getpid()) + "/";
    mkdir(f.c_str(), 0700);
    setenv("XDG_CONFIG_HOME", (f + "config").c_str(), 1);
    return f;
  }();
  const std::string project = folder + "input.dor";
  FILE* f = std::fopen(project.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::remove((folder + "dorixsaver.002").c_str());

  using namespace dorix;
  SaverContext ctx;
  ctx.Location.ExeDir = folder;
  ctx.Location.SettingsFileName = folder + "dorixsaver.002";
  builder::ProjectModel model(ctx);
  try {
    builder::LoadProject(model, project);
  } catch (const builder::ProjectFileError&) {
    return 0;
  }
  if (model.Images().Count() > 0) model.SetPictureChecked(0, model.Images().At(0).Checked);
  builder::SaveProject(model);
  SaverContext again;
  again.Location = ctx.Location;
  LoadSettingsFile(again);
  if (again.Setting.PictureList != model.Images().CheckedPaths()) std::abort();
  return 0;
}
