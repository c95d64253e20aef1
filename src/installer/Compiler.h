#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "installer/CompilerProtocol.h"

namespace dorix::installer {

using Reporter = std::function<void(int code, const std::string& text)>;

struct CompilerTools {
  std::string compiler;       // the compiler's own file: an output never replaces it
  std::string setupProgram;   // the setup program that runs the installation
  std::string unpacker;       // the static unxz that unpacks the carried runtime
  std::string modulesFolder;  // where PASSWORD.CPL and MPR.DLL are found
  // What installers carry (CarriedFolder.h): the programs as they travel, and their
  // runtime.
  std::string carriedFolder;
  int compressionLevel = 1;  // gzip's
};

// The tools that lie beside a compiler at compilerPath: the setup program and the
// carried folder beside it, the modules in the folder above (the program's own folder).
CompilerTools ToolsBeside(const std::string& compilerPath);

// Reads the script, plans the build (CompilePlan.h: every Source found, file names
// ignoring case, before anything is written), and runs the plan's steps, which write
// OutputDir/OutputBaseFilename.exe, a self-extracting installer. Reports progress and
// the final code through report, and returns that code. A failed build leaves an
// earlier installer of the same name untouched, and never the user's own files
// changed.
//
// Everything it writes before the installer is complete lies in a private folder
// (mode 0700) made under $TMPDIR (else /tmp), which every end of Compile clears,
// StopCompile's included; one killed outright leaves it, with a record of its hidden
// partial installer, for ClearCompileLeftovers.
int Compile(const std::string& scriptPath, const CompilerTools& tools, const Reporter& report);

// Asks the Compile running in this process to stop: it ends its packer and returns
// kPackFailed once its files are cleared. Safe to call from a signal handler.
void StopCompile();

// Clears what compiles under folder (their $TMPDIR) left when they were killed: each
// one's hidden partial installer in its output folder and its private folder.
void ClearCompileLeftovers(const std::string& folder);

// The installer's label as makeself gets it. makeself pastes the label raw between
// the double quotes of label="..." in the installer's shell header, which every run of
// the installer (--info and --check included) executes: each character that is special
// there gets its backslash, and control characters (a line break would also shift the
// header's lines) become blanks, so that the header's shell only ever sees text.
std::string MakeselfLabel(const std::string& name);

// The first of files that path names (the same file: one inode), or nothing; path
// itself is not followed when it is a link, its folders are. An installer written to
// path replaces that file.
std::optional<std::string> OwnFileAt(const std::string& path, const std::vector<std::string>& files);

// "<folder>/<name>" when it exists, else the entry of folder whose name matches name
// ignoring case; empty when there is none.
std::string FindIgnoringCase(const std::string& path);

}  // namespace dorix::installer
