/*
 * Reads a list section of the settings file into entries, and writes list and transition sections
 * back, with each write replacing its whole section inside one batch.
 */
#include "builder/ProjectSections.h"

namespace dorix::builder {

std::vector<ListSectionEntry> ReadListSection(const SaverContext& ctx, const std::string& section) {
  std::vector<ListSectionEntry> entries;
  for (const auto& [key, value] : ctx.Ini->ReadSectionValues(section)) {
    // A value that does not parse counts as 1, so only a value parsing to 0 unchecks an entry.
    ListSectionEntry e{key, key, false, ParseIniInteger(value).value_or(1) != 0};
    e.Found = FindMediaFile(ctx, e.Resolved);
    entries.push_back(std::move(e));
  }
  return entries;
}

void WriteListSection(IniFile& ini, const std::string& section,
                      const std::vector<ListSectionEntry>& entries) {
  IniFile::Batch batch(ini);
  // Erasing first drops the keys of entries that are no longer listed.
  ini.EraseSection(section);
  for (const ListSectionEntry& e : entries) ini.WriteBool(section, e.Key, e.Checked);
  batch.Commit();
}

void WriteTransitionsSection(IniFile& ini, const std::vector<int>& disabled) {
  IniFile::Batch batch(ini);
  ini.EraseSection("Transitions");
  // Effect number 4 is written as key "12" with the value false.
  for (int number : disabled) ini.WriteBool("Transitions", std::to_string(number * 3), false);
  batch.Commit();
}

}  // namespace dorix::builder
