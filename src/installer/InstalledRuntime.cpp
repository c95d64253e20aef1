/*
 * Finds the one runtime a payload carries, lays it into {sys}/runtime/<version> by copying it to a
 * hidden partial folder and renaming that into place, and later removes runtime folders nothing
 * uses. RuntimeComplete is the test throughout: LayRuntime skips a target that passes it and
 * rejects a copy that fails it. RuntimesInUse gathers resolved folders from the records and from
 * the files in {sys} bound to a runtime. ClearUnusedRuntimes compares resolved folder paths
 * against that list, so its result is meant to be passed straight through.
 */
#include "installer/InstalledRuntime.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "base/FileName.h"
#include "installer/ElfRooms.h"
#include "platform/CarriedRuntime.h"
#include "platform/IniFile.h"

namespace dorix::installer {

namespace fs = std::filesystem;
namespace carried = platform::carried;

namespace {

// Where a killed installation's half-laid runtime lies: ".<version>.partial-XXXXXX".
constexpr char kPartialMark[] = ".partial-";

// lstat is used, so a symbolic link to a file does not count as a regular file.
bool IsRegular(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string RuntimesFolder(const Places& places) {
  return places.Folder(Place::Sys) + "/" + carried::kFolder;
}

}  // namespace

// Each folder under the payload's runtime folder that holds a record counts as a runtime. A second
// one returns nothing at once, so the caller sees no runtime rather than an arbitrary pick. A
// missing folder sets ec and leaves the loop empty, which also gives nothing.
std::optional<PayloadRuntime> RuntimeOfPayload(const std::string& payloadDir) {
  std::optional<PayloadRuntime> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(payloadDir + "/" + carried::kFolder, ec)) {
    const std::string folder = entry.path().string();
    if (!IsRegular(folder + "/" + carried::kRecord)) continue;
    if (found) return std::nullopt;
    // The folder's name is taken as the version.
    found = PayloadRuntime{folder, entry.path().filename().string(),
                           IsRegular(folder + "/" + carried::kSoundFont)};
  }
  return found;
}

std::string InstalledRuntimeFolder(const Places& places, const std::string& version) {
  return RuntimesFolder(places) + "/" + version;
}

bool RuntimeComplete(const std::string& folder) {
  const std::string record = folder + "/" + carried::kRecord;
  if (!IsRegular(record)) return false;
  const auto files = IniFile(record).ReadSectionValues(carried::kFilesSection);
  if (files.empty()) return false;
  // A record listing nothing is incomplete. A listed path that is empty, absolute or holds ".."
  // anywhere (even inside a name such as "a..b") counts as missing, so a record cannot make the
  // check look outside folder.
  return std::all_of(files.begin(), files.end(), [&](const auto& f) {
    const std::string& rel = f.second;
    const bool inside = !rel.empty() && !rel.starts_with("/") && rel.find("..") == std::string::npos;
    return inside && IsRegular(folder + "/" + rel);
  });
}

bool LayRuntime(const PayloadRuntime& from, const std::string& to) {
  std::error_code ec;
  // A complete runtime is kept as it is. Only a SoundFont that the payload has and the runtime
  // lacks is added, through a ".partial" copy renamed into place, so the font appears whole or not
  // at all. The function still returns false when it adds the font.
  if (RuntimeComplete(to)) {
    const std::string soundFont = to + "/" + carried::kSoundFont;
    if (from.soundFont && !IsRegular(soundFont)) {
      const std::string partial = soundFont + ".partial";
      fs::create_directories(FolderOf(soundFont), ec);
      if (!fs::copy_file(from.folder + "/" + carried::kSoundFont, partial,
                         fs::copy_options::overwrite_existing, ec) ||
          rename(partial.c_str(), soundFont.c_str()) != 0) {
        fs::remove(partial, ec);
        throw IniWriteError(soundFont);
      }
    }
    return false;
  }
  // Copied whole beside its place, then renamed into it: a killed installation leaves a
  // partial folder that the next one clears, never a runtime that looks complete.
  const std::string parent = FolderOf(to);
  fs::create_directories(parent, ec);
  // For to ".../runtime/1.2" this gives ".../runtime/.1.2.partial-XXXXXX", and mkdtemp fills in
  // the X's. ClearUnusedRuntimes recognises such a folder by its leading dot and kPartialMark.
  std::string partial = parent + "/." + FileNamePart(to) + kPartialMark + "XXXXXX";
  if (!mkdtemp(partial.data())) throw IniWriteError(to);
  fs::copy(from.folder, partial, fs::copy_options::recursive, ec);
  // mkdtemp creates the folder with mode 0700; this opens it to 0755 so it is readable once it is
  // renamed into place.
  if (!ec) chmod(partial.c_str(), 0755);
  if (ec || !RuntimeComplete(partial)) {
    fs::remove_all(partial, ec);
    throw IniWriteError(to);
  }
  // This is only reached when to is not complete, so what it removes is a leftover. rename cannot
  // replace a folder that is not empty.
  fs::remove_all(to, ec);  // an incomplete one
  if (rename(partial.c_str(), to.c_str()) != 0) {
    fs::remove_all(partial, ec);
    throw IniWriteError(to);
  }
  return true;
}

std::vector<std::string> RuntimesInUse(const Places& places,
                                       const std::vector<std::string>& recordedRuntimes) {
  std::vector<std::string> inUse;
  // Empty names are skipped. Each entry is resolved so that it compares equal to Resolved(folder)
  // in ClearUnusedRuntimes.
  for (const auto& r : recordedRuntimes)
    if (!r.empty()) inUse.push_back(Resolved(r));
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(places.Folder(Place::Sys), ec)) {
    if (!entry.is_regular_file(ec)) continue;
    // Only regular files lying directly in {sys} are looked at. For a bound one, the folder of its
    // bound libraries path is counted as in use.
    const std::string libraries = BoundLibraries(entry.path().string());
    if (!libraries.empty()) inUse.push_back(Resolved(FolderOf(libraries)));
  }
  return inUse;
}

void ClearUnusedRuntimes(const Places& places, const std::vector<std::string>& inUse,
                         const std::function<void(const std::string&)>& say) {
  std::error_code ec;
  std::vector<std::string> unused;
  for (const auto& entry : fs::directory_iterator(RuntimesFolder(places), ec)) {
    const std::string folder = entry.path().string();
    const std::string name = entry.path().filename().string();
    const bool partial = name.starts_with(".") && name.find(kPartialMark) != std::string::npos;
    const bool runtime = IsRegular(folder + "/" + carried::kRecord);
    // Plain files, links, and folders that are neither a runtime nor partial are left alone.
    // Partial folders are removed whatever inUse holds.
    if (!entry.is_directory(ec) || entry.is_symlink(ec) || (!partial && !runtime)) continue;
    if (!partial && std::find(inUse.begin(), inUse.end(), Resolved(folder)) != inUse.end()) continue;
    unused.push_back(folder);
  }
  // Removal waits until the walk is over, so entries do not vanish under the directory iterator.
  for (const auto& folder : unused) {
    fs::remove_all(folder, ec);
    if (!ec) say("Removed the runtime " + folder);
  }
  // The folder of runtimes goes with the last one.
  rmdir(RuntimesFolder(places).c_str());
}

}  // namespace dorix::installer
