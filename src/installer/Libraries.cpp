/*
 * Finds the shared libraries a program links against by running ldd and parsing its lines into
 * soname and path pairs. IsElf lets callers pass over files that are not ELF objects before
 * running ldd on them.
 */
#include "installer/Libraries.h"

#include <cstdlib>
#include <fstream>

#include "base/Text.h"
#include "platform/Process.h"

namespace dorix::installer {

using platform::ErrorOutput;
using platform::RunProcess;

std::vector<LibraryLine> ParseLdd(const std::string& output) {
  std::vector<LibraryLine> out;
  size_t pos = 0;
  while (pos < output.size()) {
    size_t end = output.find('\n', pos);
    if (end == std::string::npos) end = output.size();
    const std::string line = Trim(output.substr(pos, end - pos));
    pos = end + 1;
    const size_t arrow = line.find(" => ");
    if (arrow == std::string::npos) continue;  // the loader, the vdso, messages
    LibraryLine lib;
    lib.soname = Trim(line.substr(0, arrow));
    std::string rest = Trim(line.substr(arrow + 4));
    // A library the loader could not find is kept, with an empty path.
    if (rest.starts_with("not found")) {
      out.push_back(lib);
      continue;
    }
    // rfind drops the load address: "libm.so.6 => /lib/libm.so.6 (0x...)" gives soname "libm.so.6"
    // and path "/lib/libm.so.6". A line with nothing before the parenthesis is dropped.
    const size_t paren = rest.rfind(" (");
    lib.path = Trim(paren == std::string::npos ? rest : rest.substr(0, paren));
    if (lib.path.empty()) continue;
    out.push_back(lib);
  }
  return out;
}

bool IsElf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  return in.gcount() == 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

std::vector<LibraryLine> LinkedLibraries(const std::string& path) {
  // ldd's error output is discarded and its exit status ignored, so a failing ldd yields only the
  // lines it printed, often none.
  return ParseLdd(RunProcess({"ldd", path}, ErrorOutput::Discard).output);
}

}  // namespace dorix::installer
