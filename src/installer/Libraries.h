#pragma once

#include <string>
#include <vector>

namespace dorix::installer {

struct LibraryLine {
  std::string soname;
  std::string path;  // empty when the loader did not find it
};

// The libraries ldd lists for one program ("soname => path (addr)" and
// "soname => not found"); the loader itself and the vdso are left out.
std::vector<LibraryLine> ParseLdd(const std::string& output);

// True when the file starts like an ELF object (a program or a shared library).
bool IsElf(const std::string& path);

// ldd on the file; what it lists.
std::vector<LibraryLine> LinkedLibraries(const std::string& path);

}  // namespace dorix::installer
