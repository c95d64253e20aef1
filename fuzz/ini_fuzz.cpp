#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/Settings.h"

// Any bytes as a settings file: loading must neither crash nor hang.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = "/tmp/dorix-fuzz-ini-" + std::to_string(getpid()) + ".002";
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  dorix::SaverContext ctx;
  ctx.Location.ExeDir = "/nonexistent/";
  ctx.Location.SettingsFileName = file;
  dorix::LoadSettingsFile(ctx);
  return 0;
}
