#include "installer/Libraries.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>

#include "base/Text.h"
#include "platform/Process.h"

namespace dorix::installer {

using platform::ErrorOutput;
using platform::ProgramExists;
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
    if (rest.starts_with("not found")) {
      out.push_back(lib);
      continue;
    }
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
  return ParseLdd(RunProcess({"ldd", path}, ErrorOutput::Discard).output);
}

std::vector<std::string> PackagesOwning(const std::vector<std::string>& paths) {
  // dpkg knows a file under the name its package installed it with; a merged /usr
  // makes /lib/x.so and /usr/lib/x.so the same file, so ask under each spelling.
  std::vector<std::vector<std::string>> spellings;
  std::vector<std::string> args{"dpkg", "-S"};
  for (const auto& p : paths) {
    std::vector<std::string> names{p};
    char real[PATH_MAX];
    if (realpath(p.c_str(), real) && p != real) names.push_back(real);
    for (size_t i = 0, n = names.size(); i < n; ++i) {
      if (names[i].starts_with("/usr/"))
        names.push_back(names[i].substr(4));
      else if (names[i].starts_with("/lib"))
        names.push_back("/usr" + names[i]);
    }
    for (const auto& n : names) args.push_back(n);
    spellings.push_back(names);
  }
  std::map<std::string, std::string> owner;
  if (args.size() > 2 && ProgramExists("dpkg")) {
    const std::string out = RunProcess(args, ErrorOutput::Discard).output;
    size_t pos = 0;
    while (pos < out.size()) {
      size_t end = out.find('\n', pos);
      if (end == std::string::npos) end = out.size();
      const std::string line = out.substr(pos, end - pos);
      pos = end + 1;
      const size_t sep = line.find(": ");
      if (sep == std::string::npos) continue;
      std::string package = line.substr(0, sep);
      // "libfoo1:amd64, libfoo1:i386" names one package for several architectures.
      package = package.substr(0, package.find(','));
      package = package.substr(0, package.find(':'));
      owner.emplace(line.substr(sep + 2), package);
    }
  }
  std::vector<std::string> result;
  for (const auto& names : spellings) {
    std::string package;
    for (const auto& n : names)
      if (auto it = owner.find(n); it != owner.end() && package.empty()) package = it->second;
    result.push_back(package);
  }
  return result;
}

}  // namespace dorix::installer
