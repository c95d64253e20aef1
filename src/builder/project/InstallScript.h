#pragma once

// The build's toolkit-free half: naming the new saver, writing its settings file, its
// readme and the installer script into the working folder, reading the compiler's
// reports and cleaning up. The window asks for the output file, calls these in order,
// starts the compiler (CompileDir + "dorixbuild.exe" with ScriptFile()) and feeds each
// line it prints to installer::ParseReport (installer/CompilerProtocol.h, which also
// quotes the script's values for both sides).

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Random.h"
#include "installer/Compiler.h"
#include "platform/IniFile.h"

namespace dorix::builder {

// Raised when the readme or the script cannot be written: "Cannot create file <path>".
class FileCreateError : public std::runtime_error {
 public:
  explicit FileCreateError(const std::string& path);
};

// The chosen installer file, with ".exe" appended unless its lower-case form holds
// ".exe" somewhere (setup -> setup.exe; setup.EXE.bak stays).
std::string InstallerFileName(const std::string& chosen);

// The new saver's name: the Name field without leading and trailing blanks and control
// characters (the output file's base name when that leaves nothing), without the nine
// characters \ / : * ? " < > |. A name that is then empty falls back to the output
// file's base name (same removal), then to "Saver". "dorixsaver" in any case gets a
// number 0..99 appended, so a saver never carries the builder's own name.
std::string NewSaverName(const std::string& nameField, const std::string& outputFile, Random& random);
// The same but for the number: what SaverNameProblem judges before a build.
std::string SaverNameOf(const std::string& nameField, const std::string& outputFile);

// Why a saver cannot carry the name, as the end of a sentence ("it holds ..."), or
// nothing when it can. The name becomes file, folder, registry and launcher names on
// the installing machine; these rules keep each of them what it is meant to be.
std::optional<std::string> SaverNameProblem(const std::string& name);
inline constexpr size_t kMaxSaverNameBytes = 200;

// The names a build works with. Folders end in '/'.
struct BuildNames {
  std::string exeDir;        // the builder's folder: DorixSaver.scr and DorixSaver.001
  std::string systemFolder;  // where mpegdll.dll lies
  std::string compileDir;    // InstallDir + "Compile/": the compiler
  std::string workDir;       // the work files: compileDir, or the user's own folder (installed builder)
  std::string outputFile;    // the installer to write
  std::string newSaverName;

  std::string NewSaverFile() const { return newSaverName + ".scr"; }
  std::string NewSettingsFile() const { return workDir + newSaverName + ".002"; }
  std::string ScriptFile() const { return workDir + "temp.iss"; }
  std::string ReadmeFile() const { return workDir + "Readme.txt"; }
  std::string CompilerFile() const { return compileDir + "dorixbuild.exe"; }
  // Where the compiler writes the installer: the output folder, the output file's base
  // name and ".exe". It is outputFile itself unless the chosen name ends otherwise
  // (setup.EXE.bak gives setup.EXE.exe): delete and open this one, not outputFile.
  std::string CompiledFile() const;
};

// A path relative to the working folder made absolute (a folder keeps its trailing '/');
// an absolute or empty one as it is.
std::string AbsolutePath(const std::string& path);

// Steps 2 to 7 of a build click: the ".exe" rule, CompileDir (below the builder's own
// folder when installDir is empty) and the folder of the work files, the new saver's
// name. Every path is absolute, whatever the working folder: the compiler reads the
// script's paths from a folder of its own.
BuildNames MakeBuildNames(const std::string& chosenOutput, const std::string& nameField,
                          const std::string& installDir, const std::string& exeDir,
                          const std::string& systemFolder, Random& random);

// What the build takes from the project. The caller has stored the lists and saved
// the options into the working settings file first (StoreToSettings(true), then
// SaveSettings), so the built saver gets what the window and the previews show.
struct BuildProject {
  const IniFile* working = nullptr;   // the builder's settings file
  std::string author;                 // the Author field
  std::string website;                // the Website field ("http://" when untouched)
  std::vector<std::string> pictures;  // checked entries, in list order
  std::vector<std::string> music;     // checked entries, in list order
  std::string readme;                 // the readme memo's text
};

// One picture or music file that reaches the built saver.
struct IncludedFile {
  std::string path;      // full path on this machine
  std::string destName;  // its name in the saver's sample folder (and settings key)
  bool renamed = false;  // destName differs from the file's own name
};

struct SaverFiles {
  std::vector<IncludedFile> pictures;
  std::vector<IncludedFile> music;
  bool readme = false;
  std::vector<std::string> skipped;  // checked entries left out: missing, or a name no script line can carry
};

// The script's lines, each with when it is written; one row per line of the script.
enum class LineWhen { Always, PerPicture, PerMusic, WithMusic, WithReadme };
struct ScriptLine {
  int number;
  LineWhen when;
  const char* text;  // $(Field) marks an inserted value
};
extern const std::array<ScriptLine, 25> kScriptLines;

// Writes the new settings file (deleted first; "Set" with Author and Website,
// "Transitions", "Caption", then one key per included picture and music file) and the
// readme (CRLF lines, only when its text is not empty). Throws IniWriteError ("Unable
// to write to <settings file>") or FileCreateError for the readme.
SaverFiles WriteSaverFiles(const BuildNames& names, const BuildProject& project);

// The script for what WriteSaverFiles included.
std::vector<std::string> ScriptLines(const BuildNames& names, const SaverFiles& files);

// The whole of it: WriteSaverFiles, then the script saved as ScriptFile() (CRLF
// lines). Throws as WriteSaverFiles does, and FileCreateError for the script.
std::vector<std::string> WriteInstallScript(const BuildNames& names, const BuildProject& project);

// The files a build reads or runs (the compiler, the setup program, the program's own
// files and modules, the working files, the project's media): the installer must
// never replace one of them.
std::vector<std::string> FilesTheBuildUses(const BuildNames& names, const BuildProject& project);

// A progress text as the status memo shows it: trimmed; nothing for texts holding both
// '[' and ']', or "File: ".
std::optional<std::string> StatusLine(const std::string& progressText);

// Deletes the script, the new settings file and the readme, those that exist.
void CleanUpBuildFiles(const BuildNames& names);

}  // namespace dorix::builder
