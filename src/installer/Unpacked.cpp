/*
 * Removes leftover makeself unpack folders from a given folder. ClearUnpackedLeftovers walks the
 * folder's entries and keeps only real directories named "selfgz" plus digits that belong to the
 * effective user. It sorts each one by its contents and skips empty ones younger than ten minutes.
 * A /proc scan of the working folders, executables and open files of every readable process is
 * taken at most once per call, and only when some candidate reaches that point; whatever no listed
 * path lies in is removed and reported.
 */
#include "installer/Unpacked.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <set>

#include "base/FileName.h"
#include "installer/Payload.h"
#include "installer/Places.h"

namespace dorix::installer {

namespace fs = std::filesystem;

namespace {

const char kPrefix[] = "selfgz";
// In seconds, compared against the age of the folder's modification time.
constexpr time_t kEmptyAge = 10 * 60;

bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Every folder a process of ours works in, runs from or holds a file open in.
std::set<std::string> PathsInUse() {
  std::set<std::string> paths;
  std::error_code ec;
  for (const auto& proc : fs::directory_iterator("/proc", ec)) {
    // Only the numeric entries of /proc are processes; links of processes that cannot be read or
    // have ended set ec and are skipped.
    if (!IsNumber(proc.path().filename().string())) continue;
    for (const char* link : {"cwd", "exe"}) {
      const auto target = fs::read_symlink(proc.path() / link, ec);
      if (!ec) paths.insert(target.string());
    }
    // An fd folder that cannot be read just gives no entries for that process.
    std::error_code fdError;
    for (const auto& fd : fs::directory_iterator(proc.path() / "fd", fdError)) {
      const auto target = fs::read_symlink(fd.path(), ec);
      if (!ec) paths.insert(target.string());
    }
  }
  return paths;
}

bool InUse(const std::string& folder, const std::set<std::string>& inUse) {
  // Paths below folder share its prefix and sort from lower_bound on, so the walk stops at the
  // first path without that prefix. starts_with alone would let "/tmp/selfgz12" match
  // "/tmp/selfgz1", so IsBelow decides.
  for (auto it = inUse.lower_bound(folder); it != inUse.end() && it->starts_with(folder); ++it)
    if (*it == folder || IsBelow(*it, folder)) return true;
  return false;
}

enum class Content { Empty, Ours, Other };

// Ours when it holds a file only our payloads have (whatever else the installer's
// archive unpacked beside them).
Content ContentOf(const std::string& folder) {
  const std::set<std::string> marks = {payload::kScript, payload::kSetupProgram, payload::kStarter};
  bool any = false;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (marks.count(entry.path().filename().string())) return Content::Ours;
    any = true;
  }
  // A folder that cannot be read counts as Other and is kept.
  return any || ec ? Content::Other : Content::Empty;
}

}  // namespace

bool IsUnpackFolder(const std::string& folder) {
  const std::string name = FileNamePart(folder);
  // sizeof kPrefix - 1 is the prefix length without its terminator: "selfgz123" leaves "123"
  // (kept), "selfgz" leaves "" (not a number).
  return name.starts_with(kPrefix) && IsNumber(name.substr(sizeof kPrefix - 1));
}

void ClearUnpackedLeftovers(const std::string& folder,
                            const std::function<void(const std::string&)>& removed) {
  std::set<std::string> inUse;
  bool scanned = false;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string path = Resolved(entry.path().string());
    struct stat st {};
    // lstat does not follow a symlink, so a link carrying such a name is skipped.
    if (!IsUnpackFolder(path) || lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != geteuid())
      continue;
    const Content content = ContentOf(path);
    if (content == Content::Other) continue;
    // For example, an empty folder last changed 300 seconds ago is under 600 and stays.
    if (content == Content::Empty && time(nullptr) - st.st_mtime < kEmptyAge) continue;
    if (!scanned) {
      inUse = PathsInUse();
      scanned = true;
    }
    if (InUse(path, inUse)) continue;
    std::error_code gone;
    // Reported only when something was removed and no error came back.
    if (fs::remove_all(path, gone) > 0 && !gone) removed(path);
  }
}

}  // namespace dorix::installer
