#pragma once

#include <string>

namespace dorix {

// Parts of a path with '/' as the separator. The extension is the text from the last dot
// of the file name, dot included; a dot in a folder name is no extension.

std::string FileNamePart(const std::string& path);
std::string FolderPart(const std::string& path);  // with its trailing '/'; empty without one
// The folder a path lies in as a path of its own, without the trailing '/': "/a/b" ->
// "/a", "/a" -> "/", "a/" -> "a", a bare name (or nothing) -> ".".
std::string FolderOf(const std::string& path);
std::string FileExtension(const std::string& path);  // empty when the name has no dot
// The extension upper-cased: "/a/photo.jpeg" -> ".JPEG". Decoders and players are
// chosen by it.
std::string UpperExtension(const std::string& path);
// The file name without its extension, cut before the first place the extension occurs
// in it: "a.jpg.jpg" -> "a"; a name without extension is returned whole.
std::string FileBaseName(const std::string& path);
// ASCII letters lower-cased, the rest as it is: names of files and settings keys match
// this way wherever the program compares them ignoring case.
std::string LowerAscii(std::string text);

}  // namespace dorix
