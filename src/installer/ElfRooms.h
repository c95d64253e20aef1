#pragma once

// Where a carried program finds its loader and its libraries: its program interpreter
// (PT_INTERP) and its library search path (DT_RUNPATH), two strings in the file. The
// builder's copies of the programs hold long placeholders there (kRoomSize bytes each),
// so that installing one writes the runtime's absolute folder into them in place: no
// tool is needed on the receiving machine, and the program keeps its own name, its
// /proc/self/exe and its face.
//
// Only 64-bit little-endian x86-64 objects are read; every offset the headers give is
// checked against the file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace dorix::installer {

// The bytes one string may fill, its terminating NUL included.
inline constexpr uint64_t kRoomSize = 1024;

struct StringRoom {
  uint64_t offset = 0;  // in the file
  uint64_t size = 0;    // bytes from offset up to and with the string's NUL
};

struct ElfRooms {
  std::optional<StringRoom> interpreter;  // programs only
  std::optional<StringRoom> runpath;
};

// Reads size bytes at offset into buffer; false when the file ends before.
using ReadAt = std::function<bool(uint64_t offset, void* buffer, size_t size)>;

// The rooms of an object of fileSize bytes, or why it is not an object they can be
// found in ("not an ELF file", "not a 64-bit x86-64 object", "... lies outside the
// file").
std::variant<ElfRooms, std::string> FindElfRooms(const ReadAt& read, uint64_t fileSize);
std::variant<ElfRooms, std::string> FindElfRooms(const std::string& path);

// The string a room holds, up to its first NUL.
std::string ReadRoom(const std::string& path, const StringRoom& room);

// Binds the object at path to the runtime whose libraries lie in libraryFolder (an
// absolute path): its search path becomes that folder and, for a program, its
// interpreter the loader there. Empty when done; else why not: no room or too long a
// path (the file untouched), no such object, or a refused write (then the file may be
// half written: bind a copy, and put it in place once bound).
std::string BindToRuntime(const std::string& path, const std::string& libraryFolder);

// Whether the object was made to travel and is not bound yet: its search path fills a
// whole room.
bool MadeToTravel(const std::string& path);

// The library folder an object is bound to (its search path), or empty.
std::string BoundLibraries(const std::string& path);

}  // namespace dorix::installer
