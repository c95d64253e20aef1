#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "installer/Compiler.h"
#include "installer/SetupScript.h"

namespace dorix::installer {

// A compile decided before anything is written: which files the installer carries and
// how, where it goes, what it is called, and the steps that write it. Compile plans, then
// runs the steps in order; a refusal here is the compile's final report.

// Why a compile ends: its final code and text.
struct CompileRefusal {
  int code;
  std::string message;
};

// Where a file lies in the payload: as it is beside the archive (pictures and music, which
// are compressed already and cost no time however large the show), or in the gzip
// archive with everything else.
enum class Storage { Stored, Packed };

struct StagedFile {
  std::string from;  // on this machine, absolute: for a program, the copy made to travel
  std::string rel;   // in the payload: files/<n>/<its own name>
  Storage storage;
  bool program;  // copied and made runnable; anything else is only linked to
};

enum class CompileStep {
  CheckOutputFolder,  // an output folder that is no file of the build's, made and writable
  OpenWorkspace,      // the compile's private folder
  Stage,              // one file into the payload
  StageSetupProgram,
  StageRuntime,   // the carried runtime, with the SoundFont for a MIDI show
  WriteLists,     // the script, the starter
  Compress,       // the gzip archive
  ReserveOutput,  // the hidden partial installer's name beside the output
  MakeInstaller,  // makeself
  CheckComplete,  // its size against its header: makeself misses a full disk
  PutInPlace,     // the partial installer renamed over the output
};

struct CompileStepAt {
  CompileStep step;
  size_t file = 0;  // Stage: which of the plan's files
};

struct CompilePlan {
  std::optional<CompileRefusal> refused;  // when set, nothing else is planned
  std::vector<StagedFile> files;          // the script's, in its order, then the modules
  std::string setupProgram;
  std::string runtimeVersion;
  std::string runtime;     // the carried runtime/<version> on this machine: its archives' names
  bool soundFont = false;  // the show has MIDI music
  // The script the installer carries: Sources point into the payload, and where the
  // builder keeps its installers is none of the installer's business.
  SetupScript packed;
  std::string outputDir;  // ends in '/'
  std::string base;       // the output's name without ".exe"
  std::string output;
  std::string label;             // as makeself gets it (MakeselfLabel)
  std::vector<std::string> own;  // the files the build reads or runs: never the output
  std::vector<CompileStepAt> steps;
};

// What planning asks of the machine, so that it can be asked of a table instead.
struct CompileLookups {
  // The absolute path of the file that path names, found ignoring case in its folder
  // (FindIgnoringCase); empty when there is none.
  std::function<std::string(const std::string&)> find;
  // The one runtime version a carried folder holds (CarriedRuntimeVersion), or empty.
  std::function<std::string(const std::string&)> runtimeVersion;

  static CompileLookups OfThisMachine();
};

// The plan for the parsed script read from scriptPath. The saver's own programs (by
// their names, kCarriedProgramRows) are carried as the builder made them to travel;
// every other file is data, whatever it holds. Refusals, in the order they are met: a
// Source or a module or the setup program or the carried runtime missing
// (kMissingSource), an OutputBaseFilename holding a folder (kScriptFailed).
CompilePlan PlanCompile(const SetupScript& script, const std::string& scriptPath, const CompilerTools& tools,
                        const CompileLookups& lookups);

}  // namespace dorix::installer
