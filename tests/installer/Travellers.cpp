/*
 * Builds what the installer tests carry. MakeTravellerAt makes the test program travel at a path
 * in a scratch folder. MakeRuntimeAt lays out a runtime folder whose lib/ holds the loader and
 * each library the traveller links to, as real copies or small text files. It then writes a record
 * listing every file, numbered from 1.
 */
#include "Travellers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "installer/CarriedFolder.h"
#include "installer/Libraries.h"
#include "platform/CarriedRuntime.h"
#include "platform/IniFile.h"

namespace dorix::test {

namespace carried = platform::carried;

std::string MakeTravellerAt(const Scratch& dir, const std::string& rel, const std::string& libraries) {
  const std::string to = dir.Path(rel);
  // Writing an empty file first creates the parent folders that MakeTraveller writes into.
  dir.Write(rel, "");  // its folders
  const bool made = installer::MakeTraveller(
      TRAVELLER, to, libraries, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  // Runnable, as a payload holds it.
  if (made) chmod(to.c_str(), 0755);
  return made ? to : std::string();
}

std::string MakeRuntimeAt(const Scratch& dir, const std::string& rel, RunsHere runs) {
  const std::string folder = dir.Path(rel);
  std::vector<std::string> files;
  auto add = [&](const std::string& name, const std::string& target) {
    const std::string file = std::string(carried::kLibraries) + "/" + name;
    dir.Write(rel + "/" + file, "");
    if (runs == RunsHere::Yes) {
      // Copies: a payload holds no links.
      dir.Write(rel + "/" + file, ReadFile(target));
      chmod(dir.Path(rel + "/" + file).c_str(), 0755);
    } else {
      dir.Write(rel + "/" + file, QByteArray::fromStdString("stand-in for " + name));
    }
    files.push_back(file);
  };
  add(carried::kLoader, "/lib64/ld-linux-x86-64.so.2");
  for (const auto& lib : installer::LinkedLibraries(TRAVELLER))
    if (!lib.path.empty()) add(lib.soname, lib.path);
  IniFile record(folder + "/" + carried::kRecord);
  IniFile::Batch batch(record);
  record.WriteString(carried::kRecordSection, "Version", "test");
  int n = 0;
  for (const auto& f : files) record.WriteString(carried::kFilesSection, std::to_string(++n), f);
  batch.Commit();
  // A trailing slash from Path is trimmed, so callers can append "/name".
  return folder.ends_with("/") ? folder.substr(0, folder.size() - 1) : folder;
}

}  // namespace dorix::test
