/*
 * Turns a build's inputs into the files an installer compiler reads. MakeBuildNames fixes every
 * absolute path and the saver's name. WriteSaverFiles writes the new settings file and the readme
 * and reports which media got in and under which names. ScriptLines expands the kScriptLines rows
 * against those names and that report, filling each $(Field) from kFields, and WriteInstallScript
 * runs both and saves the script. The order matters, because the script names only the media
 * WriteSaverFiles included; the name helpers vet the name first and CleanUpBuildFiles removes the
 * three work files afterwards.
 */
#include "builder/project/InstallScript.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>

#include "activation/ScreenSaverInstall.h"
#include "base/FileName.h"
#include "installer/Payload.h"
#include "platform/ExePath.h"
#include "platform/ProgramFolders.h"
#include "runtime/Settings.h"

namespace dorix::builder {

FileCreateError::FileCreateError(const std::string& path)
    : std::runtime_error("Cannot create file " + path) {}

namespace {

// Blanks and control characters, as the name field's trimming takes them.
std::string TrimControls(const std::string& s) {
  // Every byte up to ' ' counts, so tabs and line breaks go too: "\t My Saver \r\n" gives "My
  // Saver". The unsigned cast keeps bytes above 127, such as UTF-8, from being trimmed.
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

std::string WithoutForbidden(const std::string& s) {
  std::string out;
  for (const char c : s)
    if (std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos) out += c;
  return out;
}

using installer::Braces;

// Paths of this machine are read as they are; the installing machine's names (the
// saver's, its files') are read with constants, so their own braces are doubled.
std::string MachineValue(const std::string& s) {
  return installer::ScriptEscaped(s, Braces::AsTheyAre);
}

std::string TargetValue(const std::string& s) {
  return installer::ScriptEscaped(s, Braces::Doubled);
}

// file is set only while a per-file row is expanded, and Path and DestName read through it, so
// those two fields may appear only in PerPicture and PerMusic rows.
struct LineContext {
  const BuildNames& names;
  const IncludedFile* file = nullptr;
};

struct Field {
  const char* name;
  std::string (*value)(const LineContext&);
};

const Field kFields[] = {
    {"NewSaverName", [](const LineContext& c) { return TargetValue(c.names.newSaverName); }},
    {"NewSaverFile", [](const LineContext& c) { return TargetValue(c.names.NewSaverFile()); }},
    {"ShortSaverFile",
     [](const LineContext& c) { return TargetValue(activation::ShortFileName(c.names.NewSaverFile())); }},
    {"OutputFolder", [](const LineContext& c) { return MachineValue(FolderPart(c.names.outputFile)); }},
    {"OutputBase", [](const LineContext& c) { return MachineValue(FileBaseName(c.names.outputFile)); }},
    {"ExeDir", [](const LineContext& c) { return MachineValue(c.names.exeDir); }},
    {"SystemFolder", [](const LineContext& c) { return MachineValue(c.names.systemFolder); }},
    {"WorkDir", [](const LineContext& c) { return MachineValue(c.names.workDir); }},
    {"NewSettingsFile", [](const LineContext& c) { return MachineValue(c.names.NewSettingsFile()); }},
    {"NewSettingsName",
     [](const LineContext& c) { return TargetValue(FileNamePart(c.names.NewSettingsFile())); }},
    {"Path", [](const LineContext& c) { return MachineValue(c.file->path); }},
    // A file that shares its name with an earlier one is installed under its own.
    {"DestName",
     [](const LineContext& c) {
       // Yields the whole "; DestName: ..." clause or nothing, which is why rows 11 and 12 end in
       // $(DestName) with no separator of their own.
       return c.file->renamed ? "; DestName: " + installer::ScriptQuoted(c.file->destName, Braces::Doubled)
                              : std::string();
     }},
};

std::string Fill(const char* text, const LineContext& context) {
  std::string out;
  const std::string t = text;
  size_t i = 0;
  while (i < t.size()) {
    // Copies the text between markers as it is and replaces each "$(Name)" up to the next ')' with
    // that field's value, so "AppName=$(NewSaverName)" becomes "AppName=" followed by the name as
    // TargetValue renders it.
    const size_t mark = t.find("$(", i);
    if (mark == std::string::npos) {
      out += t.substr(i);
      break;
    }
    out += t.substr(i, mark - i);
    const size_t close = t.find(')', mark);
    const std::string name = t.substr(mark + 2, close - mark - 2);
    for (const auto& f : kFields)
      if (name == f.name) out += f.value(context);
    i = close + 1;
  }
  return out;
}

// A settings key cannot hold '=' nor start like a section or a comment, and loses blanks
// at its edges when read; the script's DestName is a plain file name, without a backslash: the
// file is installed under the name the saver will read.
std::string KeySafe(const std::string& name) {
  // Only spaces and tabs are trimmed here, and a name made only of them is kept whole. Example: "
  // a=b.jpg " gives "a_b.jpg".
  const size_t first = name.find_first_not_of(" \t");
  std::string out =
      first == std::string::npos ? name : name.substr(first, name.find_last_not_of(" \t") - first + 1);
  std::replace(out.begin(), out.end(), '=', '_');
  std::replace(out.begin(), out.end(), '\\', '_');
  // Only the first character changes: "[x].png" gives "_x].png".
  if (!out.empty() && (out[0] == '[' || out[0] == ';')) out[0] = '_';
  return out;
}

// Files in list order whose files exist, each under a name no earlier one holds
// (settings keys match ignoring case, so names do too).
std::vector<IncludedFile> Include(const std::vector<std::string>& paths, std::set<std::string>& used,
                                  std::vector<std::string>& skipped) {
  std::vector<IncludedFile> out;
  for (const auto& path : paths) {
    if (!FileExists(path)) continue;  // missing media are left out silently
    // A path that no script line can carry is reported in skipped instead of being dropped
    // silently.
    if (!installer::ScriptCanCarry(path)) {
      skipped.push_back(path);
      continue;
    }
    IncludedFile f{path, KeySafe(FileNamePart(path))};
    const std::string base = FileBaseName(f.destName);
    // ext is whatever follows the base name in destName, so a numbered name keeps its extension.
    const std::string ext = f.destName.substr(base.size());
    // Each try rebuilds from the fixed base, so numbers do not pile up. With "photo.jpg" and
    // "photo-2.jpg" taken, "PHOTO.JPG" matches in lower case and tries "PHOTO-2.JPG", which is
    // also taken, so it ends as "PHOTO-3.JPG".
    for (int n = 2; used.count(LowerAscii(f.destName)); ++n)
      f.destName = (base + "-").append(std::to_string(n)).append(ext);
    // Also true when KeySafe alone changed the name: "a=b.jpg" is installed as "a_b.jpg".
    f.renamed = f.destName != FileNamePart(path);
    // used is shared by the picture and the music calls, so no two included files share a name in
    // any case.
    used.insert(LowerAscii(f.destName));
    out.push_back(f);
  }
  return out;
}

void WriteText(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  // Each line ends in CRLF, the last one too.
  for (const auto& l : lines) text += l + "\r\n";
  try {
    WriteFileAtomically(path, text, 0644);
  } catch (const IniWriteError&) {
    // A failed write surfaces as FileCreateError carrying the path, as the header promises for the
    // readme and the script.
    throw FileCreateError(path);
  }
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // Splits on '\n' and drops one trailing '\r', so CRLF and LF text give the same lines.
    // "a\r\n\r\nb" gives "a", "" and "b", and a final line break adds no empty line because the
    // loop stops at the text's end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

}  // namespace

// The script, line by line as the installer compiler reads it. Backslashes are the
// script's own and stay as they are; the paths inserted are this machine's.
const std::array<ScriptLine, 25> kScriptLines{{
    {1, LineWhen::Always, "[Setup]"},
    {2, LineWhen::Always, "AppName=$(NewSaverName)"},
    {3, LineWhen::Always, "AppVerName=$(NewSaverName)"},
    {4, LineWhen::Always, "DefaultDirName={pf}\\$(NewSaverName)"},
    {5, LineWhen::Always, "DefaultGroupName=$(NewSaverName)"},
    {6, LineWhen::Always, "outputdir=\"$(OutputFolder)\""},
    {7, LineWhen::Always, "OutputBaseFilename=\"$(OutputBase)\""},
    {8, LineWhen::Always, "[Files]"},
    {9, LineWhen::Always,
     "Source:\"$(ExeDir)DorixSaver.scr\"; DestDir: \"{sys}\\\"; DestName: \"$(NewSaverFile)\""},
    {10, LineWhen::Always,
     "Source:\"$(ExeDir)DorixSaver.001\"; DestDir: \"{sys}\\\"; flags: uninsneveruninstall"},
    {11, LineWhen::PerPicture, "Source:\"$(Path)\"; DestDir: \"{app}\\sample\"$(DestName)"},
    {12, LineWhen::PerMusic, "Source:\"$(Path)\"; DestDir: \"{app}\\sample\"$(DestName)"},
    {13, LineWhen::WithMusic, "Source:\"$(SystemFolder)MPEGDLL.DLL\"; DestDir: \"{sys}\\\""},
    {14, LineWhen::WithReadme, "Source:\"$(WorkDir)Readme.txt\"; DestDir: \"{app}\\\"; flags: isreadme"},
    {15, LineWhen::Always,
     "Source:\"$(NewSettingsFile)\"; DestDir: \"{sys}\\\"; DestName: \"$(NewSettingsName)\""},
    {16, LineWhen::Always, "[Registry]"},
    {17, LineWhen::Always,
     "Root: HKCU; Subkey: \"Software\\Quillon\\$(NewSaverName)\"; ValueType: string; ValueName: \"\"; "
     "ValueData: {app}; flags: uninsdeletekey"},
    {18, LineWhen::Always, "[INI]"},
    {19, LineWhen::Always,
     "Filename: \"{win}\\system.INI\"; Section: \"boot\"; Key: \"SCRNSAVE.EXE\"; String: "
     "\"{sys}\\$(ShortSaverFile)\""},
    {20, LineWhen::Always, "[Icons]"},
    {21, LineWhen::Always, "Name: \"{group}\\$(NewSaverName)\"; Filename: \"{sys}\\$(NewSaverFile)\""},
    {22, LineWhen::Always, "Name: \"{userdesktop}\\$(NewSaverName)\"; Filename: \"{sys}\\$(NewSaverFile)\""},
    {23, LineWhen::Always, "Name: \"{group}\\Uninstall\"; Filename: \"{app}\\unins000.exe\""},
    {24, LineWhen::Always, "Name: \"{app}\\$(NewSaverName)\"; Filename: \"{sys}\\$(NewSaverFile)\""},
    {25, LineWhen::WithReadme, "Name: \"{group}\\Readme\"; Filename: \"{app}\\readme.txt\""},
}};

std::string InstallerFileName(const std::string& chosen) {
  // Any ".exe" in the name counts, in any case and anywhere: "my.exe.old" is kept as it is.
  return LowerAscii(chosen).find(".exe") == std::string::npos ? chosen + ".exe" : chosen;
}

std::string SaverNameOf(const std::string& nameField, const std::string& outputFile) {
  std::string name = TrimControls(nameField);
  // Fallbacks in order: a field "  ***  " trims to "***", loses every character to
  // WithoutForbidden, then takes the output file's base name, and "Saver" comes last.
  if (name.empty()) name = FileBaseName(outputFile);
  name = WithoutForbidden(name);
  if (name.empty()) name = WithoutForbidden(FileBaseName(outputFile));
  if (name.empty()) name = "Saver";
  return name;
}

std::string NewSaverName(const std::string& nameField, const std::string& outputFile, Random& random) {
  std::string name = SaverNameOf(nameField, outputFile);
  // Compared in lower case, so the builder's own name in any case gets the number 0..99 that
  // random yields.
  if (LowerAscii(name) == "dorixsaver") name += std::to_string(random(100));
  return name;
}

namespace {

struct NameRule {
  bool (*refuses)(const std::string& name);
  const char* reason;
};

bool Holds(const std::string& name, std::string_view chars) {
  return name.find_first_of(chars) != std::string::npos;
}

// The installing machine's names that a saver's name becomes: the registry.ini section
// [Software\Quillon\<name>], the folder {pf}\<name>, the files <name>.scr,
// <name>.002 and the installer's temporary <name>.scr.dorix-new, the launchers
// <name>.desktop beside the menu's "Uninstall" and "Readme", and their Exec lines.
const NameRule kNameRules[] = {
    {[](const std::string& n) {
       // DEL (0x7f) is refused along with the bytes below ' '.
       return std::any_of(n.begin(), n.end(),
                          [](char c) { return static_cast<unsigned char>(c) < ' ' || c == 0x7f; });
     },
     "it holds a control character (a line break or a tab), which would break the lines of the installer's "
     "script"},
    {[](const std::string& n) { return Holds(n, "[]"); },
     "it holds [ or ], which the registry file would take for the brackets of a section"},
    {[](const std::string& n) { return n == "." || n == ".."; },
     "it is . or .., which name folders themselves rather than a folder of the saver's own"},
    {[](const std::string& n) { return n.size() > kMaxSaverNameBytes; },
     "it is longer than 200 bytes, too long for the file names the saver is installed under"},
    {[](const std::string& n) { return Holds(n, "%"); },
     "it holds %, which the desktop's launchers cannot carry in the command they start"},
    {[](const std::string& n) { return LowerAscii(n) == "uninstall"; },
     "its menu entry would be the same as the menu's \"Uninstall\" entry"},
    {[](const std::string& n) { return LowerAscii(n) == "readme"; },
     "its menu entry would be the same as the menu's \"Readme\" entry"},
};

}  // namespace

std::optional<std::string> SaverNameProblem(const std::string& name) {
  for (const NameRule& rule : kNameRules)
    if (rule.refuses(name)) return std::string(rule.reason);
  return std::nullopt;
}

std::string BuildNames::CompiledFile() const {
  // Built from the folder and the base name, so a chosen name such as "setup.EXE.bak" gives
  // "setup.EXE.exe" here.
  return FolderPart(outputFile) + FileBaseName(outputFile) + ".exe";
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::error_code error;
  // The error_code overload reports failure instead of throwing, and on failure the path comes
  // back unchanged.
  std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
  if (error) return path;
  // A folder keeps its trailing '/' (normalising "./" gives "/x/." -> "/x/").
  if (path.back() == '/' && (absolute.empty() || absolute.back() != '/')) absolute += '/';
  return absolute;
}

BuildNames MakeBuildNames(const std::string& chosenOutput, const std::string& nameField,
                          const std::string& installDir, const std::string& exeDir,
                          const std::string& systemFolder, Random& random) {
  BuildNames n;
  // outputFile is fixed first because the saver's name falls back to its base name.
  n.outputFile = AbsolutePath(InstallerFileName(chosenOutput));
  n.exeDir = AbsolutePath(exeDir);
  // Without an installation folder the builder's own folder holds Compile/.
  n.compileDir = AbsolutePath(installDir.empty() ? exeDir : installDir) + "Compile/";
  // The work folder is chosen from exeDir and compileDir, so it must come after both.
  n.workDir = AbsolutePath(platform::BuildWorkFolder(n.exeDir, n.compileDir));
  n.newSaverName = NewSaverName(nameField, n.outputFile, random);
  n.systemFolder = AbsolutePath(systemFolder);
  return n;
}

SaverFiles WriteSaverFiles(const BuildNames& names, const BuildProject& project) {
  SaverFiles files;
  const std::string path = names.NewSettingsFile();
  // Deleted first so that no key from an earlier build survives; a file that is not there is not
  // an error.
  unlink(path.c_str());
  IniFile ini(path);
  {
    // Every write below goes through one batch, committed at the end of this block.
    IniFile::Batch batch(ini);
    std::set<std::string> written;
    if (!project.author.empty()) {
      ini.WriteString("Set", "Author", project.author);
      // Keys are recorded in lower case so that the working file's "author" or "AUTHOR" cannot
      // overwrite the field.
      written.insert("author");
    }
    if (project.website != "http://") {
      ini.WriteString("Set", "Website", project.website);
      written.insert("website");
    }
    // The fields win over what the working file may hold from a loaded saver's file.
    if (project.working) {
      for (const auto& [key, value] : project.working->ReadSectionValues("Set"))
        if (!written.count(LowerAscii(key))) ini.WriteString("Set", key, value);
      for (const char* section : {"Transitions", "Caption"})
        for (const auto& [key, value] : project.working->ReadSectionValues(section))
          ini.WriteString(section, key, value);
    }
    std::set<std::string> used;
    // Pictures are included before music, so when a music file shares a picture's name it is the
    // music file that gets the number.
    files.pictures = Include(project.pictures, used, files.skipped);
    files.music = Include(project.music, used, files.skipped);
    // Each included file becomes a key with value "1" under its destName, the name it is installed
    // under.
    for (const auto& f : files.pictures) ini.WriteString("Pictures", f.destName, "1");
    for (const auto& f : files.music) ini.WriteString("Music", f.destName, "1");
    batch.Commit();
  }
  if (!project.readme.empty()) {
    // Written after the batch, so a readme failure leaves a settings file that is already
    // complete.
    WriteText(names.ReadmeFile(), SplitLines(project.readme));
    files.readme = true;
  }
  return files;
}

std::vector<std::string> ScriptLines(const BuildNames& names, const SaverFiles& files) {
  std::vector<std::string> lines;
  for (const ScriptLine& row : kScriptLines) {
    // Rebuilt for each row, so file is null again for every row that is not per-file.
    LineContext context{names};
    switch (row.when) {
      case LineWhen::Always:
        lines.push_back(Fill(row.text, context));
        break;
      case LineWhen::PerPicture:
      case LineWhen::PerMusic:
        // One line per included file, so an empty list writes no line for that row.
        for (const auto& f : row.when == LineWhen::PerPicture ? files.pictures : files.music) {
          context.file = &f;
          lines.push_back(Fill(row.text, context));
        }
        break;
      case LineWhen::WithMusic:
        // The decoder line is written only when some music file was included.
        if (!files.music.empty()) lines.push_back(Fill(row.text, context));
        break;
      case LineWhen::WithReadme:
        if (files.readme) lines.push_back(Fill(row.text, context));
        break;
    }
  }
  return lines;
}

std::vector<std::string> WriteInstallScript(const BuildNames& names, const BuildProject& project) {
  // WriteSaverFiles runs first, and its report goes straight into ScriptLines.
  std::vector<std::string> lines = ScriptLines(names, WriteSaverFiles(names, project));
  WriteText(names.ScriptFile(), lines);
  return lines;
}

std::vector<std::string> FilesTheBuildUses(const BuildNames& names, const BuildProject& project) {
  // The names are listed whether or not the files exist yet.
  std::vector<std::string> files = {names.CompilerFile(),
                                    names.compileDir + installer::payload::kSetupProgram,
                                    platform::ExecutablePath(),
                                    names.exeDir + "DorixSaver.scr",
                                    names.exeDir + "DorixSaver.001",
                                    names.systemFolder + "mpegdll.dll",
                                    names.ScriptFile(),
                                    names.NewSettingsFile(),
                                    names.ReadmeFile()};
  for (const char* module : installer::kSaverModules) files.push_back(names.exeDir + module);
  if (project.working) files.push_back(project.working->FileName());
  files.insert(files.end(), project.pictures.begin(), project.pictures.end());
  files.insert(files.end(), project.music.begin(), project.music.end());
  return files;
}

std::optional<std::string> StatusLine(const std::string& progressText) {
  const std::string t = TrimControls(progressText);
  // A text holding both brackets anywhere is hidden, for example "[Files]", and so is any text
  // holding "File: ".
  if (t.find('[') != std::string::npos && t.find(']') != std::string::npos) return std::nullopt;
  if (t.find("File: ") != std::string::npos) return std::nullopt;
  return t;
}

void CleanUpBuildFiles(const BuildNames& names) {
  // unlink fails quietly for a file that is not there, so the function also serves after a build
  // that stopped early.
  for (const std::string& f : {names.ScriptFile(), names.NewSettingsFile(), names.ReadmeFile()})
    unlink(f.c_str());
}

}  // namespace dorix::builder
