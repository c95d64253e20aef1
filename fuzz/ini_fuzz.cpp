#include <strings.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/ProjectSections.h"
#include "runtime/Settings.h"

namespace {

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A list written back from what was read must read back as it was: the keys of the
// section, each once, with their check marks.
void ListRoundTrips(dorix::SaverContext& ctx, dorix::MediaSection section) {
  std::vector<dorix::MediaEntry> kept;
  for (const dorix::StoredMediaEntry& e : dorix::ReadMediaSection(ctx, section)) {
    if (!dorix::CanStoreMediaPath(e.key)) continue;  // a carriage return inside a line
    bool seen = false;
    for (const dorix::MediaEntry& k : kept) seen = seen || SameName(k.path, e.key);
    if (!seen) kept.push_back({e.key, e.checked});
  }
  dorix::WriteMediaSection(*ctx.Ini, section, kept);
  const std::vector<dorix::StoredMediaEntry> back = dorix::ReadMediaSection(ctx, section);
  if (back.size() != kept.size()) __builtin_trap();
  for (size_t i = 0; i < back.size(); ++i)
    if (back[i].key != kept[i].path || back[i].checked != kept[i].checked) __builtin_trap();
}

}  // namespace

// Any bytes as a settings file: loading must neither crash nor hang, and the list
// sections must survive being written back.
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
  try {
    ListRoundTrips(ctx, dorix::MediaSection::Pictures);
    ListRoundTrips(ctx, dorix::MediaSection::Music);
  } catch (const dorix::IniWriteError&) {
  }
  return 0;
}
