#pragma once

#include <string>

namespace dorix::installer {

// The file name part of a path.
inline std::string NamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder of a path, ending in '/' ("./" for a bare name).
inline std::string FolderPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace dorix::installer
