#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

// The same changes give the same file whether made one at a time (each reading the file
// again) or in one batch (each finding what the ones before it left). The changes come
// from the file's own names, sections and keys also swapped, so odd names (a ']' or an
// '=' inside, a leading '[') reach both ways.
void BatchMatchesSingleChanges(const uint8_t* data, size_t size) {
  static const std::string base = "/tmp/dorix-fuzz-ini-" + std::to_string(getpid());
  const std::string singleFile = base + ".single", batchFile = base + ".batch";
  for (const std::string& path : {singleFile, batchFile}) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  dorix::IniFile single(singleFile), batched(batchFile);
  std::vector<std::pair<std::string, std::string>> names;
  for (const std::string& section : single.ReadSections()) {
    std::vector<std::string> keys = single.ReadSection(section);
    if (keys.empty()) keys.push_back("k");
    for (const std::string& key : keys) names.emplace_back(section, key);
  }
  const auto change = [](dorix::IniFile& ini, size_t i, const std::string& section, const std::string& key) {
    std::string upper = key;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    switch (i % 5) {
      case 0:
        ini.WriteString(section, key, "v" + std::to_string(i));
        break;
      case 1:
        ini.WriteString(section, upper, " u ");
        break;
      case 2:
        ini.DeleteKey(section, key);
        break;
      case 3:
        ini.WriteString(key, section, "x");
        break;
      default:
        ini.EraseSection(section);
        break;
    }
  };
  const size_t count = std::min<size_t>(names.size(), 8);
  try {
    for (size_t i = 0; i < count; ++i) change(single, i, names[i].first, names[i].second);
    dorix::IniFile::Batch batch(batched);
    for (size_t i = 0; i < count; ++i) change(batched, i, names[i].first, names[i].second);
    batch.Commit();
  } catch (const dorix::IniWriteError&) {
    return;
  }
  std::string a, b;
  for (auto [path, out] : {std::pair{&singleFile, &a}, std::pair{&batchFile, &b}}) {
    FILE* f = std::fopen(path->c_str(), "rb");
    if (!f) __builtin_trap();
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out->append(buf, n);
    std::fclose(f);
  }
  if (a != b) __builtin_trap();
}

}  // namespace

// Any bytes as a settings file: loading must neither crash nor hang, and the list
// sections must survive being written back; batched changes must match single ones.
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
  BatchMatchesSingleChanges(data, size);
  return 0;
}
