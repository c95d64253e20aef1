#include "installer/Compiler.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <variant>

#include "base/FileName.h"
#include "installer/CarriedFolder.h"
#include "installer/CompilePlan.h"
#include "installer/ElfRooms.h"
#include "installer/Payload.h"
#include "installer/Places.h"
#include "installer/SetupScript.h"
#include "installer/Starter.h"
#include "platform/CarriedRuntime.h"
#include "platform/IniFile.h"
#include "platform/Process.h"

namespace dorix::installer {

using platform::ErrorOutput;
using platform::ProcessOptions;
using platform::ProcessResult;
using platform::ProgramExists;
using platform::RunProcess;
using platform::StopStoppableProcess;

namespace fs = std::filesystem;

namespace {

// A compile's private folder under $TMPDIR: the payload makeself packs, what goes into
// the payload's gzip archive, makeself's own temporary files, and the record of the
// hidden partial installer in the output folder.
constexpr char kWorkPrefix[] = "dorixbuild-";
constexpr char kPayloadFolder[] = "setup";  // the folder an installer's --keep unpacks into
constexpr char kPackedFolder[] = "packed";
constexpr char kTempFolder[] = "tmp";
constexpr char kPartialRecord[] = "partial";
// A link to the partial installer, the name makeself writes: makeself quotes every
// name it is given into the installer (--info shows them), and these carry neither
// this machine's folders nor characters its shell would take for code.
constexpr char kInstallerLink[] = "installer";
// The hidden partial installer beside the output: "." + base + kPartialMark + 6 letters.
constexpr char kPartialMark[] = ".exe-";

// Pictures and music are compressed already and are stored as they are, which costs
// no time however large the show; everything else (the programs above all, and
// bitmaps, WAV and MIDI files) goes into one gzip archive inside the payload, which
// every Linux system can unpack.
constexpr std::string_view kCompressedKinds[] = {".JPG",  ".JPEG", ".GIF",  ".PNG", ".WEBP",
                                                 ".HEIC", ".HEIF", ".AVIF", ".MP3"};
// Music the synthesizer plays (the show's MIDI kind): such a show carries the General
// MIDI SoundFont.
constexpr std::string_view kMidiKinds[] = {".MID"};

volatile std::sig_atomic_t g_stop = 0;

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsPartialName(const std::string& path) {
  const std::string name = FileNamePart(path);
  const size_t mark = name.rfind(kPartialMark);
  return name.size() > 1 && name[0] == '.' && mark != std::string::npos &&
         name.size() - mark == std::string_view(kPartialMark).size() + 6;
}

// The partial installer the folder's record names (only a name made as ours are), then
// the folder.
void ClearWorkFolder(const std::string& work) {
  std::ifstream record(work + "/" + kPartialRecord);
  std::string partial;
  if (record && std::getline(record, partial) && partial.starts_with("/") && IsPartialName(partial))
    unlink(partial.c_str());
  std::error_code ec;
  fs::remove_all(work, ec);
}

class Workspace {
 public:
  Workspace() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + kWorkPrefix + "XXXXXX";
    if (!mkdtemp(tmpl.data())) return;  // 0700: no other user reads the show while it builds
    path_ = tmpl;
    ready_ = mkdir(Payload().c_str(), 0700) == 0 && mkdir(Packed().c_str(), 0700) == 0 &&
             mkdir(Temp().c_str(), 0700) == 0;
  }
  ~Workspace() {
    if (!path_.empty()) ClearWorkFolder(path_);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  bool Ready() const { return ready_; }
  const std::string& Path() const { return path_; }
  std::string Payload() const { return path_ + "/" + kPayloadFolder; }
  std::string Packed() const { return path_ + "/" + kPackedFolder; }
  std::string Temp() const { return path_ + "/" + kTempFolder; }

  // Names the partial installer before it exists, so that it goes with this folder
  // whoever clears it, and links to it under the name makeself is given.
  bool RecordPartial(const std::string& partial) {
    try {
      WriteFileAtomically(path_ + "/" + kPartialRecord, partial + "\n", 0600);
    } catch (const IniWriteError&) {
      return false;
    }
    return symlink(partial.c_str(), (path_ + "/" + kInstallerLink).c_str()) == 0;
  }
  // It has become the installer.
  void ForgetPartial() { unlink((path_ + "/" + kPartialRecord).c_str()); }

 private:
  std::string path_;
  bool ready_ = false;
};

// Programs are copied, to be executable in the payload whatever the source's mode,
// which stays the user's; everything else is a link that tar follows, so that a show
// is never copied (not even across file systems) and the user's files are never
// touched.
bool Place(const std::string& from, const std::string& to, bool program) {
  if (!program) return symlink(from.c_str(), to.c_str()) == 0;
  std::error_code ec;
  return fs::copy_file(from, to, ec) && chmod(to.c_str(), 0755) == 0;
}

// makeself reports success after a failed write too (a full disk): the installer is
// complete only when, flushed, its size is its header's lines plus the archive sizes
// the header names.
bool InstallerComplete(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  std::string head(1 << 20, '\0');
  ssize_t got = 0;
  const bool read =
      fsync(fd) == 0 && fstat(fd, &st) == 0 && (got = pread(fd, head.data(), head.size(), 0)) > 0;
  close(fd);
  if (!read) return false;
  head.resize(static_cast<size_t>(got));
  // The header's own lines: skip="<lines>" and filesizes="<bytes> ...".
  auto value = [&head](const std::string& key) -> std::optional<std::string> {
    const std::string mark = "\n" + key + "=\"";
    const size_t at = head.find(mark);
    if (at == std::string::npos) return std::nullopt;
    const size_t begin = at + mark.size();
    const size_t end = head.find('"', begin);
    if (end == std::string::npos) return std::nullopt;
    return head.substr(begin, end - begin);
  };
  const auto skip = value("skip");
  const auto sizes = value("filesizes");
  if (!skip || !sizes) return false;
  long long lines = 0;
  long long expected = 0;
  try {
    lines = std::stoll(*skip);
    std::istringstream each(*sizes);
    for (long long size; each >> size;) expected += size;
  } catch (const std::exception&) {
    return false;
  }
  size_t offset = 0;
  for (long long i = 0; i < lines; ++i) {
    offset = head.find('\n', offset);
    if (offset == std::string::npos) return false;
    ++offset;
  }
  return expected > 0 && static_cast<long long>(offset) + expected == static_cast<long long>(st.st_size);
}

}  // namespace

std::optional<std::string> OwnFileAt(const std::string& path, const std::vector<std::string>& files) {
  struct stat at {};
  if (lstat(path.c_str(), &at) != 0) return std::nullopt;
  for (const auto& file : files) {
    struct stat st {};
    if (!file.empty() && stat(file.c_str(), &st) == 0 && st.st_dev == at.st_dev && st.st_ino == at.st_ino)
      return file;
  }
  return std::nullopt;
}

void StopCompile() {
  g_stop = 1;
  StopStoppableProcess();
}

void ClearCompileLeftovers(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> works;
  while (const dirent* e = readdir(dir))
    if (std::string_view(e->d_name).starts_with(kWorkPrefix)) works.push_back(folder + "/" + e->d_name);
  closedir(dir);
  for (const auto& work : works) ClearWorkFolder(work);
}

std::string MakeselfLabel(const std::string& name) {
  std::string label;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) {
      label += ' ';
    } else {
      if (std::string_view("\\$`\"").find(c) != std::string_view::npos) label += '\\';
      label += c;
    }
  }
  return label;
}

CompilerTools ToolsBeside(const std::string& compilerPath) {
  CompilerTools tools;
  const std::string folder = FolderPart(compilerPath);
  tools.compiler = compilerPath;
  tools.setupProgram = folder + payload::kSetupProgram;
  tools.unpacker = folder + "dorixunxz";
  tools.modulesFolder = folder + "../";
  tools.carriedFolder = folder + kCarriedFolder + "/";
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

CompileLookups CompileLookups::OfThisMachine() {
  return {[](const std::string& path) {
            const std::string found = FindIgnoringCase(path);
            std::error_code ec;
            return found.empty() ? found : fs::absolute(found, ec).string();
          },
          CarriedRuntimeVersion};
}

CompilePlan PlanCompile(const SetupScript& script, const std::string& scriptPath, const CompilerTools& tools,
                        const CompileLookups& lookups) {
  CompilePlan plan;
  auto refuse = [](int code, const std::string& message) {
    CompilePlan refused;
    refused.refused = CompileRefusal{code, message};
    return refused;
  };
  const std::string scriptFolder =
      FolderPart(scriptPath).empty() ? std::string("./") : FolderPart(scriptPath);

  plan.packed = script;
  plan.packed.outputDir.clear();
  plan.packed.outputBaseFilename.clear();
  plan.packed.files.clear();
  // The runtime every program of the installer runs on, prepared by the build.
  const std::string carried =
      tools.carriedFolder.ends_with("/") ? tools.carriedFolder : tools.carriedFolder + "/";
  plan.runtimeVersion = lookups.runtimeVersion(carried);
  if (plan.runtimeVersion.empty())
    return refuse(kMissingSource, "the runtime that savers carry is missing from " + carried +
                                      " (build the program's targets again)");
  plan.runtime = carried + platform::carried::kFolder + "/" + plan.runtimeVersion;
  // A program of the saver's own travels as the build made it to; its row names it.
  auto carriedCopy = [&](const std::string& found) -> std::optional<std::string> {
    for (const auto& row : kCarriedProgramRows)
      if (strcasecmp(FileNamePart(found).c_str(), row.name) == 0)
        return carried + kCarriedPrograms + "/" + row.name;
    return std::nullopt;
  };
  // Every file the installer carries, found before anything is written.
  auto add = [&](const std::string& from, const FileEntry& entry) {
    const size_t n = plan.files.size() + 1;
    StagedFile f{from, std::string(payload::kFiles) + "/" + std::to_string(n) + "/" + FileNamePart(from),
                 Storage::Packed, false};
    if (const auto copy = carriedCopy(from)) {
      f.from = lookups.find(*copy);
      if (f.from.empty()) return false;
      f.program = true;
    }
    // A program never goes uncompressed, whatever its name.
    const std::string kind = UpperExtension(from);
    if (!f.program && std::find(std::begin(kCompressedKinds), std::end(kCompressedKinds), kind) !=
                          std::end(kCompressedKinds))
      f.storage = Storage::Stored;
    if (std::find(std::begin(kMidiKinds), std::end(kMidiKinds), kind) != std::end(kMidiKinds))
      plan.soundFont = true;
    FileEntry packed = entry;
    packed.source = f.rel;
    plan.packed.files.push_back(packed);
    plan.files.push_back(f);
    return true;
  };
  auto notCarried = [&](const std::string& found) {
    return refuse(kMissingSource, "the copy of " + found + " made to travel is missing from " + carried +
                                      kCarriedPrograms + " (build the program's targets again)");
  };
  for (const FileEntry& e : script.files) {
    const std::string wanted = e.source.starts_with("/") ? e.source : scriptFolder + e.source;
    const std::string found = lookups.find(wanted);
    if (found.empty())
      return refuse(kMissingSource, "Line " + std::to_string(e.line) + ": source file not found: " + wanted);
    if (!add(found, e)) return notCarried(found);
  }
  for (const char* module : kSaverModules) {
    const std::string found = lookups.find(tools.modulesFolder + module);
    if (found.empty())
      return refuse(kMissingSource, std::string("module not found: ") + tools.modulesFolder + module);
    FileEntry e;
    e.destDir = "{sys}\\";
    // Shared by every saver: it goes with the last installed saver that carries it.
    if (!add(found, e)) return notCarried(found);
  }
  if (lookups.find(tools.setupProgram).empty())
    return refuse(kMissingSource, "setup program not found: " + tools.setupProgram);
  if (lookups.find(tools.unpacker).empty())
    return refuse(kMissingSource, "the runtime's unpacker not found: " + tools.unpacker);
  plan.setupProgram = lookups.find(carried + kCarriedPrograms + "/" + payload::kSetupProgram);
  if (plan.setupProgram.empty()) return notCarried(tools.setupProgram);

  plan.outputDir = script.outputDir.empty() ? scriptFolder : script.outputDir;
  if (!plan.outputDir.starts_with("/")) plan.outputDir = scriptFolder + plan.outputDir;
  if (!plan.outputDir.ends_with("/")) plan.outputDir += '/';
  plan.base = script.outputBaseFilename.empty() ? "setup" : script.outputBaseFilename;
  if (plan.base.find('/') != std::string::npos)
    return refuse(kScriptFailed, "OutputBaseFilename holds a folder: " + plan.base);
  plan.output = plan.outputDir + plan.base + ".exe";
  // The new installer replaces whatever the output names: never a file the build
  // reads or runs (an output named after the compiler would put the installer in its
  // place).
  plan.own = {tools.compiler, tools.setupProgram, plan.setupProgram, tools.unpacker, scriptPath};
  for (const auto& f : plan.files) plan.own.push_back(f.from);

  // The name the installer shows: the script's, its doubled braces made one.
  std::string name = script.appVerName.empty() ? script.appName : script.appVerName;
  for (size_t brace = name.find("{{"); brace != std::string::npos; brace = name.find("{{", brace + 1))
    name.erase(brace, 1);
  plan.label = MakeselfLabel(name);

  plan.steps = {{CompileStep::CheckOutputFolder}, {CompileStep::OpenWorkspace}};
  for (size_t i = 0; i < plan.files.size(); ++i) plan.steps.push_back({CompileStep::Stage, i});
  for (const CompileStep step :
       {CompileStep::StageSetupProgram, CompileStep::StageRuntime, CompileStep::WriteLists,
        CompileStep::Compress, CompileStep::ReserveOutput, CompileStep::MakeInstaller,
        CompileStep::CheckComplete, CompileStep::PutInPlace})
    plan.steps.push_back({step});
  return plan;
}

namespace {

// The steps of a plan, run in a private folder of their own.
class CompileRun {
 public:
  CompileRun(const CompilePlan& plan, const CompilerTools& tools, const Reporter& report)
      : plan_(plan), tools_(tools), report_(report) {}

  std::optional<CompileRefusal> Do(const CompileStepAt& at) {
    switch (at.step) {
      case CompileStep::CheckOutputFolder:
        return CheckOutputFolder();
      case CompileStep::OpenWorkspace:
        return OpenWorkspace();
      case CompileStep::Stage:
        return Stage(plan_.files[at.file]);
      case CompileStep::StageSetupProgram:
        if (!Place(plan_.setupProgram, Root(Storage::Packed) + payload::kSetupProgram, true))
          return CompileRefusal{kMissingSource, "Cannot read " + plan_.setupProgram};
        return std::nullopt;
      case CompileStep::StageRuntime:
        return StageRuntime();
      case CompileStep::WriteLists:
        return WriteLists();
      case CompileStep::Compress:
        return Compress();
      case CompileStep::ReserveOutput:
        return ReserveOutput();
      case CompileStep::MakeInstaller:
        return MakeInstaller();
      case CompileStep::CheckComplete:
        if (!InstallerComplete(partial_))
          return CompileRefusal{kOutputFailed, "Cannot write " + plan_.output +
                                                   ": the installer came out incomplete (is the disk full?)"};
        return std::nullopt;
      case CompileStep::PutInPlace:
        chmod(partial_.c_str(), 0755);
        if (rename(partial_.c_str(), plan_.output.c_str()) != 0)
          return CompileRefusal{kOutputFailed, "Cannot write " + plan_.output};
        work_->ForgetPartial();
        return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  std::string Root(Storage storage) const {
    return (storage == Storage::Stored ? work_->Payload() : work_->Packed()) + "/";
  }

  std::optional<CompileRefusal> CheckOutputFolder() {
    if (const auto file = OwnFileAt(plan_.output, plan_.own))
      return CompileRefusal{kOutputFailed, "The output " + plan_.output +
                                               " is one of the files the build uses (" + *file +
                                               "): choose another name or folder"};
    std::error_code ec;
    fs::create_directories(plan_.outputDir, ec);
    struct stat st {};
    if (stat(plan_.outputDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return CompileRefusal{kOutputFailed, "Cannot create the output folder " + plan_.outputDir};
    // root passes every permission check; a folder without write bits is still meant to
    // be left alone.
    if (access(plan_.outputDir.c_str(), W_OK) != 0 || (geteuid() == 0 && (st.st_mode & 0222) == 0))
      return CompileRefusal{kOutputFailed, "Cannot write to the output folder " + plan_.outputDir};
    return std::nullopt;
  }

  std::optional<CompileRefusal> OpenWorkspace() {
    work_ = std::make_unique<Workspace>();
    if (!work_->Ready()) return CompileRefusal{kPackFailed, "Cannot create a private temporary folder"};
    // Run with the packer's settings: private files, stoppable, errors reported.
    packer_.errors = ErrorOutput::Merge;
    packer_.environment = {"TMPDIR=" + work_->Temp()};
    packer_.umask = 077;
    packer_.workingFolder = work_->Path();
    packer_.stoppable = true;
    return std::nullopt;
  }

  std::optional<CompileRefusal> Stage(const StagedFile& f) {
    const std::string to = Root(f.storage) + f.rel;
    std::error_code ec;
    fs::create_directories(FolderPart(to), ec);
    report_(kProgress, "Adding " + f.from);
    if (!Place(f.from, to, f.program)) return CompileRefusal{kMissingSource, "Cannot read " + f.from};
    return std::nullopt;
  }

  // The runtime and a MIDI show's SoundFont, packed already, are stored as they are; the
  // unxz that unpacks them goes into the gzip archive.
  std::optional<CompileRefusal> StageRuntime() {
    report_(kProgress, "Adding the runtime " + plan_.runtimeVersion);
    namespace carried = platform::carried;
    const std::string& base = plan_.runtime;
    std::vector<std::pair<std::string, std::string>> links{
        {base + carried::kArchiveSuffix, Root(Storage::Stored) + payload::kRuntimeArchive}};
    if (plan_.soundFont)
      links.emplace_back(base + carried::kSoundFontArchiveSuffix,
                         Root(Storage::Stored) + payload::kSoundFontArchive);
    for (const auto& [from, to] : links)
      if (!Exists(from) || symlink(from.c_str(), to.c_str()) != 0)
        return CompileRefusal{kMissingSource, "Cannot read " + from};
    if (!Place(tools_.unpacker, Root(Storage::Packed) + payload::kUnpacker, true))
      return CompileRefusal{kMissingSource, "Cannot read " + tools_.unpacker};
    return std::nullopt;
  }

  // The script and the starter, which binds the setup program to the runtime.
  std::optional<CompileRefusal> WriteLists() {
    const std::string setup = Root(Storage::Packed) + payload::kSetupProgram;
    const auto rooms = FindElfRooms(setup);
    const auto* found = std::get_if<ElfRooms>(&rooms);
    if (!found || !found->interpreter)
      return CompileRefusal{kMissingSource, plan_.setupProgram + " was not made to travel"};
    const std::string root = Root(Storage::Stored);
    try {
      WriteFileAtomically(root + payload::kScript, FormatSetupScript(plan_.packed), 0644);
      WriteFileAtomically(root + payload::kStarter,
                          StarterScript({plan_.runtimeVersion, *found->interpreter}), 0644);
    } catch (const IniWriteError& e) {
      return CompileRefusal{kPackFailed, e.what()};
    }
    return std::nullopt;
  }

  // At gzip's fastest level, which gains nearly as much on programs as its higher ones;
  // pigz makes the same stream on every core where it is installed. Names relative to
  // the folder, the files links lead to whole, and no names of this machine's users.
  std::optional<CompileRefusal> Compress() {
    report_(kProgress, "Compressing the programs");
    const std::string compressor =
        std::string(ProgramExists("pigz") ? "pigz" : "gzip") + " -" + std::to_string(tools_.compressionLevel);
    const ProcessResult archived =
        RunProcess({"tar", "-C", kPackedFolder, "--format=posix", "--dereference", "--hard-dereference",
                    "--owner=0", "--group=0", "--numeric-owner", "--use-compress-program=" + compressor,
                    "-cf", std::string(kPayloadFolder) + "/" + payload::kPacked, "."},
                   packer_, ReportLine());
    if (!archived.started || archived.status != 0)
      return CompileRefusal{kPackFailed, "Cannot compress the programs"};
    return std::nullopt;
  }

  // makeself writes beside the result and the result replaces the old one only once
  // it is complete.
  std::optional<CompileRefusal> ReserveOutput() {
    partial_ = plan_.outputDir + "." + plan_.base + kPartialMark + "XXXXXX";
    const int fd = mkstemp(partial_.data());
    if (fd < 0) return CompileRefusal{kOutputFailed, "Cannot write to the output folder " + plan_.outputDir};
    close(fd);
    const bool recorded = work_->RecordPartial(partial_);
    unlink(partial_.c_str());  // the name is ours; makeself makes the file
    if (!recorded) return CompileRefusal{kPackFailed, "Cannot write into the private temporary folder"};
    return std::nullopt;
  }

  // makeself only stores: what compresses is compressed already. Its temporary files go
  // into the private folder, readable by no one else; its --quiet leaves only its
  // errors to report.
  std::optional<CompileRefusal> MakeInstaller() {
    report_(kProgress, "Writing " + plan_.output);
    const ProcessResult made =
        RunProcess({"makeself", "--quiet", "--export-conf", "--sha256", "--nomd5", "--nocrc", "--nocomp",
                    "--tar-format", "posix", "--tar-extra",
                    // The files links lead to, each whole, and no names of this machine's users.
                    "--dereference --hard-dereference --owner=0 --group=0 --numeric-owner", "--tar-quietly",
                    "--nox11", "--nowait", "--noprogress", kPayloadFolder, kInstallerLink, plan_.label, "sh",
                    std::string("./") + payload::kStarter},
                   packer_, ReportLine());
    if (!made.started || made.status != 0)
      return CompileRefusal{
          kPackFailed, made.started ? "makeself failed" : "makeself cannot be started (is it installed?)"};
    return std::nullopt;
  }

  // The packer's own lines are progress.
  std::function<void(const std::string&)> ReportLine() const {
    return [this](const std::string& line) {
      if (!line.empty()) report_(kProgress, line);
    };
  }

  const CompilePlan& plan_;
  const CompilerTools& tools_;
  const Reporter& report_;
  std::unique_ptr<Workspace> work_;
  ProcessOptions packer_;
  std::string partial_;
};

// The script at path, or why there is none.
std::variant<SetupScript, CompileRefusal> ReadScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return CompileRefusal{kScriptFailed, "Cannot read the script " + path};
  std::stringstream text;
  text << in.rdbuf();
  try {
    return ParseSetupScript(text.str());
  } catch (const ScriptError& e) {
    return CompileRefusal{kScriptFailed, std::string(e.what()) + " of " + path};
  }
}

}  // namespace

int Compile(const std::string& scriptPath, const CompilerTools& tools, const Reporter& report) {
  auto fail = [&](const CompileRefusal& refusal) {
    report(kProgress, "Error: " + refusal.message);
    report(refusal.code, refusal.message);
    return refusal.code;
  };
  report(kProgress, "Reading script " + scriptPath);
  const auto script = ReadScript(scriptPath);
  if (const auto* refused = std::get_if<CompileRefusal>(&script)) return fail(*refused);
  const CompilePlan plan =
      PlanCompile(std::get<SetupScript>(script), scriptPath, tools, CompileLookups::OfThisMachine());
  if (plan.refused) return fail(*plan.refused);

  // Every end of the run clears its private folder, a stopped one's included.
  CompileRun run(plan, tools, report);
  for (const CompileStepAt& step : plan.steps) {
    if (g_stop) return fail({kPackFailed, "Stopped"});
    const auto refused = run.Do(step);
    // A packer stopped half way fails as a stopped one.
    if (g_stop) return fail({kPackFailed, "Stopped"});
    if (refused) return fail(*refused);
  }
  report(kProgress, "Successful compile: " + plan.output);
  report(kSuccess, plan.output);
  return kSuccess;
}

}  // namespace dorix::installer
