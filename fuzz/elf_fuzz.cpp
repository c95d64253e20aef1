#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

#include "installer/ElfRooms.h"

// Any bytes as a program to bind: the rooms found, or why not, and never a room outside
// the bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dorix::installer;
  const auto read = [&](uint64_t offset, void* buffer, size_t n) {
    if (offset > size || n > size - offset) return false;
    std::memcpy(buffer, data + offset, n);
    return true;
  };
  const auto found = FindElfRooms(read, size);
  if (const auto* rooms = std::get_if<ElfRooms>(&found))
    for (const auto& room : {rooms->interpreter, rooms->runpath})
      if (room && (room->size == 0 || room->offset > size || room->size > size - room->offset))
        __builtin_trap();
  return 0;
}
