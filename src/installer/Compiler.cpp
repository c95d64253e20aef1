#include "installer/Compiler.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/FileName.h"
#include "installer/Libraries.h"
#include "installer/Payload.h"
#include "installer/Process.h"
#include "installer/SetupScript.h"
#include "installer/Starter.h"
#include "platform/IniFile.h"

namespace dorix::installer {

namespace fs = std::filesystem;

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The staging folder goes away with the build, whatever its end.
class Staging {
 public:
  Staging() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/dorixbuild-XXXXXX";
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~Staging() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A hard link where the file system allows it (a large show is not copied twice),
// else a copy; links are followed, so the payload holds only plain files.
bool Place(const std::string& from, const std::string& to, bool executable) {
  std::error_code ec;
  if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
      !fs::copy_file(from, to, ec))
    return false;
  if (executable) chmod(to.c_str(), 0755);
  return true;
}

}  // namespace

CompilerTools ToolsBeside(const std::string& compilerPath) {
  CompilerTools tools;
  const std::string folder = FolderPart(compilerPath);
  tools.setupProgram = folder + payload::kSetupProgram;
  tools.modulesFolder = folder + "../";
  return tools;
}

std::string FindIgnoringCase(const std::string& path) {
  if (path.empty()) return {};
  if (IsRegularFile(path)) return path;
  const std::string folder = FolderPart(path).empty() ? std::string("./") : FolderPart(path);
  const std::string name = FileNamePart(path);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return {};
  std::string found;
  while (const dirent* e = readdir(dir)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0 && IsRegularFile(folder + e->d_name)) {
      found = folder + e->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

int Compile(const std::string& scriptPath, const CompilerTools& tools, const Reporter& report) {
  auto fail = [&](int code, const std::string& message) {
    report(kProgress, "Error: " + message);
    report(code, message);
    return code;
  };

  report(kProgress, "Reading script " + scriptPath);
  std::ifstream in(scriptPath, std::ios::binary);
  if (!in) return fail(kScriptFailed, "Cannot read the script " + scriptPath);
  std::stringstream text;
  text << in.rdbuf();
  SetupScript script;
  try {
    script = ParseSetupScript(text.str());
  } catch (const ScriptError& e) {
    return fail(kScriptFailed, std::string(e.what()) + " of " + scriptPath);
  }
  const std::string scriptFolder =
      FolderPart(scriptPath).empty() ? std::string("./") : FolderPart(scriptPath);

  // Every file the installer carries, found before anything is written.
  struct Item {
    std::string from;
    FileEntry entry;
  };
  std::vector<Item> items;
  for (const FileEntry& e : script.files) {
    const std::string wanted = e.source.starts_with("/") ? e.source : scriptFolder + e.source;
    const std::string found = FindIgnoringCase(wanted);
    if (found.empty())
      return fail(kMissingSource, "Line " + std::to_string(e.line) + ": source file not found: " + wanted);
    items.push_back({found, e});
  }
  for (const char* module : kSaverModules) {
    const std::string found = FindIgnoringCase(tools.modulesFolder + module);
    if (found.empty())
      return fail(kMissingSource, std::string("module not found: ") + tools.modulesFolder + module);
    FileEntry e;
    e.destDir = "{sys}\\";
    // Shared by every saver: it goes with the last installed saver that carries it.
    items.push_back({found, e});
  }
  const std::string setupProgram = FindIgnoringCase(tools.setupProgram);
  if (setupProgram.empty()) return fail(kMissingSource, "setup program not found: " + tools.setupProgram);

  std::string outDir = script.outputDir.empty() ? scriptFolder : script.outputDir;
  if (!outDir.starts_with("/")) outDir = scriptFolder + outDir;
  if (!outDir.ends_with("/")) outDir += '/';
  const std::string base = script.outputBaseFilename.empty() ? "setup" : script.outputBaseFilename;
  if (base.find('/') != std::string::npos)
    return fail(kScriptFailed, "OutputBaseFilename holds a folder: " + base);
  const std::string output = outDir + base + ".exe";
  std::error_code ec;
  fs::create_directories(outDir, ec);
  struct stat st {};
  if (stat(outDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return fail(kOutputFailed, "Cannot create the output folder " + outDir);
  // root passes every permission check; a folder without write bits is still meant to
  // be left alone.
  if (access(outDir.c_str(), W_OK) != 0 || (geteuid() == 0 && (st.st_mode & 0222) == 0))
    return fail(kOutputFailed, "Cannot write to the output folder " + outDir);

  Staging staging;
  if (staging.Path().empty()) return fail(kPackFailed, "Cannot create a staging folder");
  const std::string root = staging.Path() + "/";
  SetupScript packed = script;
  packed.files.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string rel = std::string(payload::kFiles) + "/" + std::to_string(i + 1) + "/";
    fs::create_directories(root + rel, ec);
    const std::string name = FileNamePart(items[i].from);
    report(kProgress, "Adding " + items[i].from);
    if (!Place(items[i].from, root + rel + name, IsElf(items[i].from)))
      return fail(kMissingSource, "Cannot read " + items[i].from);
    FileEntry e = items[i].entry;
    e.source = rel + name;
    packed.files.push_back(e);
  }
  if (!Place(setupProgram, root + payload::kSetupProgram, true))
    return fail(kMissingSource, "Cannot read " + setupProgram);
  try {
    WriteFileAtomically(root + payload::kStarter, StarterScript(), 0644);
  } catch (const IniWriteError& e) {
    return fail(kPackFailed, e.what());
  }

  // The Debian packages that hold the libraries the programs need, as this machine
  // knows them: the installing machine may lack them, and then says which to add.
  report(kProgress, "Checking shared libraries");
  std::map<std::string, std::string> libraries;
  for (const auto& item : packed.files)
    if (IsElf(root + item.source))
      for (const auto& lib : LinkedLibraries(root + item.source))
        if (!lib.path.empty()) libraries.emplace(lib.soname, lib.path);
  std::vector<std::string> paths;
  for (const auto& [soname, path] : libraries) paths.push_back(path);
  const std::vector<std::string> packages = PackagesOwning(paths);
  try {
    IniFile ini(root + payload::kPackages);
    IniFile::Batch batch(ini);
    size_t i = 0;
    for (const auto& [soname, path] : libraries) {
      if (!packages[i].empty()) ini.WriteString(payload::kPackagesSection, soname, packages[i]);
      ++i;
    }
    batch.Commit();
    WriteFileAtomically(root + payload::kScript, FormatSetupScript(packed), 0644);
  } catch (const IniWriteError& e) {
    return fail(kPackFailed, e.what());
  }

  // zstd at a low level: the pictures and music are compressed already, so the archive
  // can only gain on the program and the odd bitmap or WAV, and zstd gets as much from
  // those as gzip -9 at a small part of the time (a show of a gigabyte packs in seconds,
  // where gzip takes minutes). The installing machine needs zstd to unpack (Debian's
  // zstd package, present on the usual desktop installs).
  // makeself writes beside the result and the result replaces the old one only once
  // it is complete.
  std::string partial = outDir + "." + base + ".exe-XXXXXX";
  const int fd = mkstemp(partial.data());
  if (fd < 0) return fail(kOutputFailed, "Cannot write to the output folder " + outDir);
  close(fd);
  unlink(partial.c_str());  // the name is ours; makeself makes the file
  report(kProgress, "Compressing into " + output);
  const std::string label = script.appVerName.empty() ? script.appName : script.appVerName;
  const ProcessResult made =
      RunProcess({"makeself", "--sha256", "--nomd5", "--nocrc", "--zstd", "--complevel",
                  std::to_string(tools.compressionLevel), "--tar-format", "posix", "--tar-quietly", "--nox11",
                  "--nowait", "--noprogress", "--export-conf", staging.Path(), partial, label, "/bin/sh",
                  std::string("./") + payload::kStarter},
                 ErrorOutput::Merge, [&](const std::string& line) {
                   if (!line.empty()) report(kProgress, line);
                 });
  if (!made.started || made.status != 0) {
    unlink(partial.c_str());
    return fail(kPackFailed,
                made.started ? "makeself failed" : "makeself cannot be started (is it installed?)");
  }
  chmod(partial.c_str(), 0755);
  if (rename(partial.c_str(), output.c_str()) != 0) {
    unlink(partial.c_str());
    return fail(kOutputFailed, "Cannot write " + output);
  }
  report(kProgress, "Successful compile: " + output);
  report(kSuccess, output);
  return kSuccess;
}

}  // namespace dorix::installer
