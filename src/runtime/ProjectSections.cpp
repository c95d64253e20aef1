#include "runtime/ProjectSections.h"

#include <unordered_set>

#include "base/FileName.h"

namespace dorix {

namespace {

const char kTransitions[] = "Transitions";

// Reads see only the first section of a name; a later one of the same name would
// come forward once the first is gone and bring back a list the user replaced.
void EraseEverySection(IniFile& ini, const std::string& name) {
  while (ini.SectionExists(name)) ini.EraseSection(name);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

const char* SectionName(MediaSection section) {
  return section == MediaSection::Pictures ? "Pictures" : "Music";
}

std::vector<StoredMediaEntry> ReadMediaSection(const SaverContext& ctx, MediaSection section) {
  std::vector<StoredMediaEntry> entries;
  if (!ctx.Ini) return entries;
  // The writer keeps one key per file (names matching ignoring case), so a list read
  // with a file twice could never come back from a save as it was shown.
  std::unordered_set<std::string> keys, files;
  for (auto& [key, value] : ctx.Ini->ReadSectionValues(SectionName(section))) {
    if (!keys.insert(LowerAscii(key)).second) continue;
    StoredMediaEntry e;
    e.key = std::move(key);
    e.checked = ParseIniInteger(value).value_or(1) != 0;
    if (std::string path = e.key; FindMediaFile(ctx, path)) {
      if (!files.insert(LowerAscii(path)).second) continue;
      e.path = std::move(path);
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

UnstorableMediaPath::UnstorableMediaPath(const std::string& path)
    : std::runtime_error("\"" + path + "\" cannot be kept in a settings file") {}

std::string MediaPathProblem(const std::string& path) {
  // The store's reading rules, each with what it would do to the name.
  struct Rule {
    bool (*applies)(const std::string&);
    const char* why;
  };
  static constexpr Rule kRules[] = {
      {[](const std::string& p) { return p.empty(); }, "the name is empty"},
      {[](const std::string& p) { return p.find('=') != std::string::npos; },
       "its name holds an \"=\", where a project file ends the name"},
      {[](const std::string& p) { return p.find_first_of("\r\n") != std::string::npos; },
       "its name holds a line break"},
      {[](const std::string& p) { return p.front() == ';'; },
       "it starts with \";\", which makes the line a comment"},
      {[](const std::string& p) { return p.front() == '['; },
       "it starts with \"[\", which makes the line a section heading"},
      {[](const std::string& p) { return IsBlank(p.front()); },
       "it starts with a blank, which a project file drops"},
      {[](const std::string& p) { return IsBlank(p.back()); },
       "it ends with a blank, which a project file drops"},
  };
  for (const Rule& rule : kRules)
    if (rule.applies(path)) return rule.why;
  return {};
}

bool CanStoreMediaPath(const std::string& path) {
  return MediaPathProblem(path).empty();
}

void WriteMediaSection(IniFile& ini, MediaSection section, std::span<const MediaEntry> entries) {
  for (const MediaEntry& e : entries)
    if (!CanStoreMediaPath(e.path)) throw UnstorableMediaPath(e.path);
  const std::string name = SectionName(section);
  IniFile::Batch batch(ini);
  EraseEverySection(ini, name);
  for (const MediaEntry& e : entries) ini.WriteBool(name, e.path, e.checked);
  batch.Commit();
}

TransitionSet ReadEnabledTransitions(const IniFile& ini) {
  TransitionSet enabled = SaverSetting::DefaultTransitions();
  for (const auto& [key, value] : ini.ReadSectionValues(kTransitions)) {
    if (ParseIniInteger(value).value_or(0) != 0) continue;
    const auto number = ParseIniInteger(key);
    if (!number) continue;
    const int effect = *number / 3;
    if (effect >= 0 && effect <= 127) enabled.reset(static_cast<size_t>(effect));
  }
  return enabled;
}

void WriteDisabledTransitions(IniFile& ini, std::span<const int> disabledEffects) {
  IniFile::Batch batch(ini);
  EraseEverySection(ini, kTransitions);
  for (const int effect : disabledEffects)
    ini.WriteBool(kTransitions, std::to_string(static_cast<int64_t>(effect) * 3), false);
  batch.Commit();
}

}  // namespace dorix
