/*
 * Builds the screen saver panel's choices and applies them without touching any widget.
 * SaverChoices lists the *.scr files in the system folder, and ReadPanelValues turns the saver
 * record into panel values. ApplyPanelValues writes the wait and the password flag to the registry
 * file and updates XScreenSaver's settings. It then makes the chosen saver, or none, active and
 * starts an idle watcher. Installation records carry XScreenSaver's earlier choice from the moment
 * a saver is made active until a later choice of none gives it back.
 */
#include "panel/PanelChoices.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "base/FileName.h"
#include "idle/Logind.h"
#include "idle/SaverRecord.h"
#include "installer/Places.h"
#include "installer/Setup.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

namespace dorix::panel {

namespace fs = std::filesystem;

namespace {

const char kDesktopKey[] = "Control Panel\\desktop";
const char kTimeOut[] = "ScreenSaveTimeOut";
const char kSecure[] = "ScreenSaverIsSecure";

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // equivalent compares the files themselves, so two paths to one saver match; an error such as a
  // missing file counts as different, and empty paths never match.
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ec);
}

bool IsSaverFile(const fs::directory_entry& entry) {
  std::error_code ec;
  const std::string name = entry.path().filename().string();
  // Something must come before ".scr", and the ending matches in any case; is_symlink looks at the
  // entry itself, so links are left out even when they point to a regular file.
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".scr") == 0 &&
         entry.is_regular_file(ec) && !entry.is_symlink(ec);
}

// The installation that made the program the active saver kept XScreenSaver's choice
// from before; with no record, nothing is given back.
std::optional<activation::XScreenSaverChoice> KeptChoice(const installer::Places& places,
                                                         const std::string& program) {
  const std::string record = installer::RecordOfSaver(places, program);
  if (record.empty()) return std::nullopt;
  return installer::Manifest::Read(record).xscreensaverBefore;
}

// The choice XScreenSaver had before a saver of an installation became it, kept in that
// installation's record unless it keeps one already (from its installing).
void KeepChoice(const installer::Places& places, const std::string& program,
                const std::optional<activation::XScreenSaverChoice>& before) {
  if (!before) return;
  const std::string record = installer::RecordOfSaver(places, program);
  if (record.empty()) return;
  installer::Manifest m = installer::Manifest::Read(record);
  // A choice kept earlier wins, so a second activation does not overwrite what XScreenSaver had
  // before the first.
  if (m.xscreensaverBefore) return;
  m.xscreensaverBefore = before;
  m.Write(record);
}

// One warning of a write is said once, however many steps ran into it.
void AddWarning(activation::SaverChanges& changes, const std::string& warning) {
  // Example: adding "x" to a warning that already contains "x" anywhere changes nothing, while
  // adding "y" gives "x y".
  if (warning.empty() || changes.warning.find(warning) != std::string::npos) return;
  changes.warning += (changes.warning.empty() ? "" : " ") + warning;
}

}  // namespace

std::vector<SaverChoice> SaverChoices(const std::string& systemFolder, const std::string& activeProgram) {
  std::vector<SaverChoice> savers;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(systemFolder, ec))
    if (IsSaverFile(entry))
      savers.push_back({FileBaseName(entry.path().filename().string()), entry.path().string()});
  std::sort(savers.begin(), savers.end(), [](const SaverChoice& a, const SaverChoice& b) {
    const int c = strcasecmp(a.name.c_str(), b.name.c_str());
    // Names that are equal ignoring case fall back to a case-sensitive order, so the sort is
    // total: "abc" comes before "Abd", and "ABC" before "abc".
    return c != 0 ? c < 0 : a.name < b.name;
  });
  std::vector<SaverChoice> choices = {{kNoSaverName, {}}};
  choices.insert(choices.end(), savers.begin(), savers.end());
  // The active saver is added only when its file exists and no listed entry is the same file, so a
  // saver outside the system folder still shows up.
  if (!activeProgram.empty() && fs::exists(activeProgram, ec) && ChoiceIndex(choices, activeProgram) == 0)
    choices.push_back({FileBaseName(FileNamePart(activeProgram)), activeProgram});
  return choices;
}

size_t ChoiceIndex(const std::vector<SaverChoice>& choices, const std::string& program) {
  // The search starts at 1 because entry 0 is "(None)", which has no program.
  for (size_t i = 1; i < choices.size(); ++i)
    if (SameFile(choices[i].program, program)) return i;
  return 0;
}

uint32_t WaitMinutes(uint32_t seconds) {
  // Rounds to the nearest minute: 89 seconds gives (89+30)/60 = 1, 90 gives 2, and 0 gives 0,
  // which is raised to the shortest wait.
  return std::clamp<uint32_t>((seconds + 30) / 60, kShortestWaitMinutes, kLongestWaitMinutes);
}

PanelValues ReadPanelValues(const std::string& systemFolder) {
  const idle::SaverRecord record =
      idle::ReadSaverRecord(activation::SystemIniPath(), registry::FilePath(), systemFolder);
  PanelValues values;
  if (record.Enabled()) values.program = idle::FindSaverFile(record.saver);
  values.waitMinutes = WaitMinutes(record.timeoutSeconds);
  values.secure = record.secure;
  return values;
}

std::string LockNote() {
  const char* display = std::getenv("DISPLAY");
  std::error_code ec;
  return idle::WhyCannotLock(
      idle::GatherLockFacts(display ? display : "", fs::exists(activation::XScreenSaverPath(), ec)));
}

Applied ApplyPanelValues(const PanelValues& values, const PanelValues& shown,
                         const std::string& fallbackWatcher) {
  const installer::Places places = installer::Places::FromEnvironment();
  Applied applied;
  // Example: a stored 90 seconds shows as 2 minutes; if it is left at 2 the 90 stays, and if it is
  // set to 3, 180 is written.
  if (values.waitMinutes != shown.waitMinutes || !registry::ReadString(kDesktopKey, kTimeOut))
    registry::WriteString(kDesktopKey, kTimeOut, std::to_string(values.waitMinutes * 60));
  registry::WriteString(kDesktopKey, kSecure, values.secure ? "1" : "0");
  const std::string xscreensaverWarning =
      activation::SetXScreenSaverWaitAndLock(values.waitMinutes, values.secure).warning;
  if (values.program.empty()) {
    // The saver that was active: its XScreenSaver entry runs its file, not a short name.
    const std::string active = ReadPanelValues(places.Folder(installer::Place::Sys)).program;
    std::error_code ec;
    // With the error code, canonical returns an empty path on failure, so a saver whose path
    // cannot be resolved reaches MakeNoSaverActive with an empty name.
    const std::string program = active.empty() ? std::string() : fs::canonical(active, ec).string();
    applied.changes = activation::MakeNoSaverActive(program, KeptChoice(places, program));
    AddWarning(applied.changes, xscreensaverWarning);
    return applied;
  }
  // As the installer names it, so that XScreenSaver lists it once whichever way HOME is
  // reached.
  std::error_code ec;
  std::string program = fs::canonical(values.program, ec).string();
  // If the path cannot be resolved, the path as chosen is used instead.
  if (ec) program = values.program;
  std::string watcher = activation::WatcherBeside(program);
  // fallbackWatcher is used only when no watcher lies beside the chosen saver.
  if (watcher.empty()) watcher = fallbackWatcher;
  applied.changes = activation::MakeActiveSaver({program, {}, watcher});
  AddWarning(applied.changes, xscreensaverWarning);
  // The choice XScreenSaver had before this activation goes into the saver's installation record,
  // so that a later choice of none can give it back.
  KeepChoice(places, program, applied.changes.choiceBefore);
  applied.watcher = activation::StartWatcherFor(watcher);
  return applied;
}

}  // namespace dorix::panel
