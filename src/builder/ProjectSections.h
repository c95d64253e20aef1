#pragma once

// The list sections of a project's settings file ("Pictures", "Music", "Transitions").

#include <string>
#include <vector>

#include "runtime/Settings.h"

namespace dorix::builder {

struct ListSectionEntry {
  std::string Key;       // as stored
  std::string Resolved;  // by FindMediaFile; the key when not found
  bool Found = false;
  bool Checked = true;
};

// Every key of section in file order, found or not, checked by its value (default true).
std::vector<ListSectionEntry> ReadListSection(const SaverContext& ctx, const std::string& section);
// Replace section by one key per entry (its Key), "1" checked / "0" not, as one change.
void WriteListSection(IniFile& ini, const std::string& section, const std::vector<ListSectionEntry>& entries);
// Replace "Transitions" by number * 3 = "0" for each disabled effect number, as one change.
void WriteTransitionsSection(IniFile& ini, const std::vector<int>& disabled);

}  // namespace dorix::builder
