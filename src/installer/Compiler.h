#pragma once

#include <functional>
#include <string>

namespace dorix::installer {

// What the compiler reports, one "<code> <text>" line each: progress while it works,
// then exactly one final code.
enum ReportCode : int {
  kProgress = 10000,
  kSuccess = 0,
  kUsage = 1,          // no script, or more than one argument
  kScriptFailed = 2,   // the script cannot be read or holds a line outside the subset
  kMissingSource = 3,  // a file to pack is missing (or a module, or the setup program)
  kOutputFailed = 4,   // the output folder cannot be created or written
  kPackFailed = 5,     // makeself failed
};

using Reporter = std::function<void(int code, const std::string& text)>;

struct CompilerTools {
  std::string setupProgram;   // the setup program that runs the installation
  std::string modulesFolder;  // where PASSWORD.CPL and MPR.DLL are found
  int compressionLevel = 3;   // zstd's
};

// The tools that lie beside a compiler at compilerPath: the setup program beside it,
// the modules in the folder above (the program's own folder).
CompilerTools ToolsBeside(const std::string& compilerPath);

// Reads the script, gathers every Source (file names found ignoring case), and writes
// OutputDir/OutputBaseFilename.exe, a self-extracting installer. Reports progress and
// the final code through report, and returns that code. A failed build leaves an
// earlier installer of the same name untouched.
int Compile(const std::string& scriptPath, const CompilerTools& tools, const Reporter& report);

// "<folder>/<name>" when it exists, else the entry of folder whose name matches name
// ignoring case; empty when there is none.
std::string FindIgnoringCase(const std::string& path);

}  // namespace dorix::installer
