#include "installer/CarriedFolder.h"

#include <gnu/libc-version.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "base/FileName.h"
#include "installer/ElfRooms.h"
#include "platform/CarriedRuntime.h"
#include "platform/IniFile.h"
#include "platform/Process.h"

namespace dorix::installer {

namespace fs = std::filesystem;
namespace carried = platform::carried;

using platform::ErrorOutput;
using platform::RunProcess;

namespace {

// The parts of the C library that come with it and find each other without help.
constexpr const char* kCLibraryParts[] = {"libc.so.6",   "libm.so.6",    "libpthread.so.0", "libdl.so.2",
                                          "librt.so.1",  "libutil.so.1", "libresolv.so.2",  "libmvec.so.1",
                                          "libanl.so.1", "libnsl.so.1",  "libcrypt.so.1"};

std::string Resolve(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? std::string(real) : path;
}

// The digest of each file, by path, from sha256sum; empty when it cannot tell.
std::map<std::string, std::string> Digests(const std::vector<std::string>& paths) {
  std::vector<std::string> argv{"sha256sum", "--"};
  argv.insert(argv.end(), paths.begin(), paths.end());
  const auto result = RunProcess(argv, ErrorOutput::Discard);
  std::map<std::string, std::string> digests;
  if (!result.started || result.status != 0) return digests;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);)
    if (line.size() > 66 && line[64] == ' ') digests[line.substr(66)] = line.substr(0, 64);
  return digests;
}

// A placeholder as long as a room: the path it stands for, with its slashes doubled up
// at one place until it fills the room. The path stays the same to the loader, so an
// unbound copy finds its libraries beside it (the setup program in the folder it is
// unpacked into) and a bound one anywhere.
std::string Padded(const std::string& head, const std::string& tail) {
  std::string padded = head;
  padded.append(kRoomSize - 1 - head.size() - tail.size(), '/');
  return padded + tail;
}

// Twelve hexadecimal digits of FNV-1a over text: enough to tell runtimes apart, from a
// listing whose lines hold every file's SHA-256 already.
std::string ShortDigest(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ULL;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(hex, 12);
}

bool Run(const std::vector<std::string>& argv, const std::function<void(const std::string&)>& say) {
  const auto result = RunProcess(argv, ErrorOutput::Merge);
  if (result.started && result.status == 0) return true;
  std::string command;
  for (const auto& a : argv) command += (command.empty() ? "" : " ") + a;
  say(result.started ? "Failed: " + command + "\n" + result.output
                     : "Cannot start " + argv[0] + " (is it installed?)");
  return false;
}

bool Copy(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::create_directories(FolderOf(to), ec);
  fs::remove(to, ec);
  return fs::copy_file(from, to, ec) && chmod(to.c_str(), 0755) == 0;
}

}  // namespace

bool MakeTraveller(const std::string& from, const std::string& to, const std::string& libraries,
                   const std::function<void(const std::string&)>& say) {
  const std::string partial = to + ".partial";
  if (!Copy(from, partial) || !Run({"strip", "--strip-unneeded", partial}, say)) {
    say("Cannot prepare " + from);
    return false;
  }
  const auto rooms = FindElfRooms(partial);
  const auto* found = std::get_if<ElfRooms>(&rooms);
  std::vector<std::string> argv{"patchelf", "--set-rpath", Padded("$ORIGIN/", libraries)};
  if (found && found->interpreter) {
    argv.push_back("--set-interpreter");
    argv.push_back(Padded("/", std::string("lib64/") + carried::kLoader));
  }
  argv.push_back(partial);
  if (!Run(argv, say)) return false;
  // Data until an installation binds it: it cannot start from here, so it does not say
  // it can.
  std::error_code ec;
  chmod(partial.c_str(), 0644);
  fs::rename(partial, to, ec);
  if (ec) {
    say("Cannot put " + to + " in place");
    return false;
  }
  return true;
}

bool IsCLibraryPart(const std::string& soname) {
  return std::find_if(std::begin(kCLibraryParts), std::end(kCLibraryParts),
                      [&](const char* part) { return soname == part; }) != std::end(kCLibraryParts);
}

RuntimePlan PlanRuntime(const RuntimeInputs& inputs, const RuntimeLookups& lookups) {
  RuntimePlan plan;
  std::set<std::string> taken;
  auto add = [&](const std::string& from, const std::string& rel, CarriedKind kind) {
    if (taken.insert(rel).second) plan.files.push_back({from, rel, kind});
  };
  std::vector<std::string> objects = inputs.programs;
  for (const auto& row : kQtPlugins) {
    const std::string path = inputs.pluginFolder + "/" + row.kind + "/" + row.file;
    if (!lookups.exists(path)) {
      if (row.need == Need::Required) plan.problems.push_back("The toolkit's plugin " + path + " is missing");
      continue;
    }
    add(path, std::string(carried::kPlugins) + "/" + row.kind + "/" + row.file, CarriedKind::Plugin);
    objects.push_back(path);
  }
  const std::string libraries = std::string(carried::kLibraries) + "/";
  for (const auto& object : objects) {
    if (const std::string loader = lookups.interpreter(object); !loader.empty())
      add(loader, libraries + carried::kLoader, CarriedKind::Loader);
    for (const LibraryLine& lib : lookups.linked(object)) {
      if (lib.path.empty()) {
        plan.problems.push_back(object + " needs " + lib.soname + ", which this machine does not have");
        continue;
      }
      // The programs ask for the loader by its own name; it is carried under that.
      if (lib.soname == carried::kLoader || FileNamePart(lib.soname) == carried::kLoader) continue;
      add(lib.path, libraries + lib.soname,
          IsCLibraryPart(lib.soname) ? CarriedKind::CLibrary : CarriedKind::Library);
    }
  }
  if (!inputs.soundFont.empty()) {
    if (lookups.exists(inputs.soundFont))
      add(inputs.soundFont, carried::kSoundFont, CarriedKind::SoundFont);
    else
      plan.problems.push_back("The General MIDI SoundFont " + inputs.soundFont + " is missing");
  }
  std::sort(plan.files.begin(), plan.files.end(), [](const auto& a, const auto& b) { return a.rel < b.rel; });
  return plan;
}

std::string RuntimeVersion(const std::string& qtVersion, const std::string& glibcVersion,
                           const std::string& digest) {
  auto safe = [](std::string text) {
    for (char& c : text)
      if (!isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
    return text;
  };
  return "qt" + safe(qtVersion) + "-glibc" + safe(glibcVersion) + "-" + safe(digest);
}

std::string CarriedRuntimeVersion(const std::string& folder) {
  std::error_code ec;
  std::string version;
  const std::string archive = carried::kArchiveSuffix;
  const std::string soundFont = carried::kSoundFontArchiveSuffix;
  for (const auto& entry : fs::directory_iterator(folder + "/" + carried::kFolder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(ec) || name.starts_with(".") || !name.ends_with(archive) ||
        name.ends_with(soundFont))
      continue;
    if (!version.empty()) return {};  // more than one: none is the one
    version = name.substr(0, name.size() - archive.size());
  }
  return version;
}

bool PrepareCarriedFolder(const std::string& folder, const std::string& staging,
                          const std::string& buildFolder, const RuntimeInputs& given,
                          const std::function<void(const std::string&)>& say) {
  RuntimeInputs inputs = given;
  inputs.programs.clear();
  for (const auto& row : kCarriedProgramRows) inputs.programs.push_back(buildFolder + "/" + row.builtAs);
  const RuntimeLookups machine{
      LinkedLibraries,
      [](const std::string& path) {
        const auto rooms = FindElfRooms(path);
        const auto* found = std::get_if<ElfRooms>(&rooms);
        return found && found->interpreter ? Resolve(ReadRoom(path, *found->interpreter)) : std::string();
      },
      [](const std::string& path) { return access(path.c_str(), R_OK) == 0; }};
  const RuntimePlan plan = PlanRuntime(inputs, machine);
  for (const auto& problem : plan.problems) say(problem);
  if (!plan.problems.empty()) return false;

  // The version: the toolkit's and the C library's, and a digest of every file but the
  // SoundFont, which only MIDI shows take along.
  std::vector<std::string> sources;
  std::string qtVersion = "6";
  for (const auto& f : plan.files) {
    if (f.kind == CarriedKind::SoundFont) continue;
    sources.push_back(Resolve(f.from));
    if (f.rel == std::string(carried::kLibraries) + "/libQt6Core.so.6") {
      const std::string real = FileNamePart(Resolve(f.from));
      if (real.starts_with("libQt6Core.so.")) qtVersion = real.substr(std::string("libQt6Core.so.").size());
    }
  }
  const auto digests = Digests(sources);
  if (digests.size() != std::set<std::string>(sources.begin(), sources.end()).size()) {
    say("Cannot read the runtime's files (sha256sum)");
    return false;
  }
  std::string listing = "carried 1\n";  // the way the files are made ready, to change with it
  for (const auto& f : plan.files)
    if (f.kind != CarriedKind::SoundFont) listing += f.rel + " " + digests.at(Resolve(f.from)) + "\n";
  const std::string version = RuntimeVersion(qtVersion, gnu_get_libc_version(), ShortDigest(listing));
  const std::string archives = folder + "/" + carried::kFolder;
  const std::string archive = archives + "/" + version + carried::kArchiveSuffix;
  const std::string soundFontArchive = archives + "/" + version + carried::kSoundFontArchiveSuffix;
  const std::string runtime = staging + "/" + version;
  const bool withSoundFont = std::any_of(plan.files.begin(), plan.files.end(), [](const CarriedFile& f) {
    return f.kind == CarriedKind::SoundFont;
  });

  // The runtime, unless this version is there complete already: its record and its
  // archives are written last.
  std::error_code ec;
  if (!fs::is_regular_file(runtime + "/" + carried::kRecord, ec) || !fs::is_regular_file(archive, ec) ||
      (withSoundFont && !fs::is_regular_file(soundFontArchive, ec))) {
    fs::remove_all(runtime, ec);
    for (const auto& f : plan.files) {
      const std::string to = runtime + "/" + f.rel;
      if (!Copy(f.from, to)) {
        say("Cannot copy " + f.from + " to " + to);
        return false;
      }
      if (f.kind == CarriedKind::SoundFont) chmod(to.c_str(), 0644);
      const char* search = f.kind == CarriedKind::Library  ? "$ORIGIN"
                           : f.kind == CarriedKind::Plugin ? "$ORIGIN/../../lib"
                                                           : nullptr;
      if (search && !Run({"patchelf", "--set-rpath", search, to}, say)) return false;
    }
    try {
      IniFile record(runtime + "/" + carried::kRecord);
      IniFile::Batch batch(record);
      record.WriteString(carried::kRecordSection, "Version", version);
      // The files every installation of this version holds: the SoundFont comes with MIDI
      // shows only.
      int n = 0;
      for (const auto& f : plan.files)
        if (f.kind != CarriedKind::SoundFont)
          record.WriteString(carried::kFilesSection, std::to_string(++n), f.rel);
      batch.Commit();
    } catch (const IniWriteError& e) {
      say(e.what());
      return false;
    }
    // Packed once, the same bytes from the same files: names sorted, no times, no owners,
    // and xz on a fixed number of threads; each archive beside its place, then renamed.
    fs::create_directories(archives, ec);
    const std::string parts = std::string(carried::kFolder) + "/" + version;
    auto pack = [&](const std::string& to, const std::string& what, const std::string& exclude) {
      const std::string partial = to + ".partial";
      const bool packed = Run(
          {"tar", "-C", FolderOf(staging),
           "--transform=s|^" + FileNamePart(staging) + "/|" + carried::kFolder + "/|", "--format=posix",
           "--sort=name", "--mtime=@0", "--owner=0", "--group=0", "--numeric-owner",
           "--pax-option=exthdr.name=%d/PaxHeaders/%f,delete=atime,delete=ctime",
           "--exclude=" + FileNamePart(staging) + "/" + version + "/" + exclude,
           "--use-compress-program=xz -6 -T2", "-cf", partial, FileNamePart(staging) + "/" + version + what},
          say);
      fs::rename(partial, to, ec);
      return packed && !ec;
    };
    if (!pack(archive, "", "share") ||
        (withSoundFont && !pack(soundFontArchive, std::string("/") + carried::kSoundFont, carried::kRecord)))
      return false;
  }
  // Only the version the programs are made for stays: its archives, and its folder in
  // staging.
  for (const auto& entry : fs::directory_iterator(archives, ec)) {
    const std::string name = entry.path().filename().string();
    if (name != version + carried::kArchiveSuffix && name != version + carried::kSoundFontArchiveSuffix)
      fs::remove_all(entry.path(), ec);
  }
  for (const auto& entry : fs::directory_iterator(staging, ec))
    if (entry.path().filename() != version) fs::remove_all(entry.path(), ec);

  // The programs, made for this version: no debug information, and rooms for the
  // runtime they are bound to once installed.
  const std::string libraries = std::string(carried::kFolder) + "/" + version + "/" + carried::kLibraries;
  for (const auto& row : kCarriedProgramRows)
    if (!MakeTraveller(buildFolder + "/" + row.builtAs, folder + "/" + kCarriedPrograms + "/" + row.name,
                       libraries, say))
      return false;
  return true;
}

}  // namespace dorix::installer
