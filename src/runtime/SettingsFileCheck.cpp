#include "runtime/SettingsFileCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace dorix {

std::string SettingsFileProblem(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return "does not exist";
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot be read";
  // A text file holds no NUL byte; the start of the file is enough to tell.
  std::vector<char> head(64 * 1024);
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  if (in.bad()) return "cannot be read";
  const auto n = static_cast<size_t>(in.gcount());
  if (std::find(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(n), '\0') !=
      head.begin() + static_cast<std::ptrdiff_t>(n))
    return "is not a text file";
  return {};
}

}  // namespace dorix
