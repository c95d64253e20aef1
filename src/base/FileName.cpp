/*
 * Splits '/'-separated paths into folder, name and extension with rfind. Each function builds on
 * FileNamePart or FolderPart, so a dot inside a folder name never counts as an extension.
 */
#include "base/FileName.h"

#include <algorithm>
#include <cctype>

namespace dorix {

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FolderOf(const std::string& path) {
  const std::string folder = FolderPart(path);
  if (folder.empty()) return ".";
  // Drops the trailing '/' except for the root: "a/b/c" has folder "a/b/" and returns "a/b", while
  // "/x" has folder "/", which stays.
  return folder == "/" ? folder : folder.substr(0, folder.size() - 1);
}

std::string FileExtension(const std::string& path) {
  const std::string name = FileNamePart(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string UpperExtension(const std::string& path) {
  std::string ext = FileExtension(path);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  return ext;
}

std::string FileBaseName(const std::string& path) {
  std::string name = FileNamePart(path);
  const std::string ext = FileExtension(path);
  if (ext.empty()) return name;
  // find takes the first occurrence, so "a.jpg.jpg" with extension ".jpg" is cut at index 1 and
  // gives "a".
  return name.substr(0, name.find(ext));
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace dorix
