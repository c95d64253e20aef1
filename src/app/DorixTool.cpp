// dorixtool: what a settings file or project really holds, and other looks inside.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/FileName.h"
#include "effects/FrameTool.h"
#include "effects/PictureTool.h"
#include "export/ExportCommand.h"
#include "platform/Registry.h"
#include "runtime/Settings.h"
#include "runtime/SettingsFileCheck.h"
#include "runtime/SettingsJson.h"

namespace {

// Asked for, the usage goes to standard output and the tool succeeds; after a mistake
// it goes to standard error with exit code 2.
int Usage(FILE* to) {
  std::fputs(
      "usage: dorixtool check FILE\n"
      "       dorixtool frame --style N --progress P [options] OLD NEW OUT\n"
      "       dorixtool export PROJECT OUT [options]\n"
      "       dorixtool picture FILE OUT [--size WxH] [--color RRGGBB]\n"
      "       dorixtool --help\n"
      "  check FILE   load FILE (settings or .dor project) as a saver named after it and\n"
      "               print the loaded settings as JSON\n",
      to);
  std::fputs(dorix::FrameToolUsage(), to);
  std::fputs(dorix::PictureToolUsage(), to);
  std::fputs(dorix::ExportCommandUsage(), to);
  return to == stdout ? 0 : 2;
}

int Check(const std::string& file) {
  if (const std::string problem = dorix::SettingsFileProblem(file); !problem.empty()) {
    std::fprintf(stderr, "dorixtool check: %s %s\n", file.c_str(), problem.c_str());
    return 1;
  }
  dorix::SaverContext ctx;
  // As the saver named after the file, lying in the file's folder, would see it.
  const std::string folder = dorix::FolderPart(file);
  dorix::ComputeLocation(ctx, (folder.empty() ? "./" : folder) + dorix::FileNamePart(file));
  ctx.Location.SettingsFileName = file;
  dorix::LoadSettingsFile(ctx);
  std::fputs(dorix::SettingsToJson(ctx).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "check") return Check(args[1]);
  if (!args.empty() && args[0] == "export") return dorix::RunExportCommand(argc - 2, argv + 2);
  if (!args.empty() && args[0] == "frame") return dorix::RunFrameTool({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "picture") return dorix::RunPictureTool({args.begin() + 1, args.end()});
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "help")) return Usage(stdout);
  return Usage(stderr);
}
