#include <cstdint>
#include <string>

#include "activation/XScreenSaverFile.h"

// Any bytes as ~/.xscreensaver: our saver joins the programs: list first, with the
// user's entries after it as they were and the selection moved along, and leaving the
// list again gives back the file byte for byte. The wait and the lock the panel writes
// leave the list alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dorix::activation;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The panel's wait and lock: written once, they say so (a second write changes
  // nothing), and the programs: list is as it was.
  const uint32_t minutes = size > 0 ? 1u + data[0] * 40u : 10u;
  const bool lock = size > 1 && (data[1] & 1) != 0;
  const std::string waited = WithXScreenSaverWaitAndLock(text, minutes, lock);
  if (WithXScreenSaverWaitAndLock(waited, minutes, lock) != waited) __builtin_trap();
  if (XScreenSaverPrograms(waited) != XScreenSaverPrograms(text)) __builtin_trap();

  const std::string program = "/home/u/.local/lib/dorixsaver/Mom's $(x) `y` a=b.scr";
  const std::string with = WithXScreenSaverProgram(text, program);
  if (with == text) return 0;  // listed already
  auto before = XScreenSaverPrograms(text);
  auto after = XScreenSaverPrograms(with);
  if (after.empty() || after.front() != *XScreenSaverEntry(program)) __builtin_trap();
  after.erase(after.begin());
  if (after != before) __builtin_trap();
  const auto selected = XScreenSaverSelected(text);
  const auto moved = XScreenSaverSelected(with);
  if (selected && *selected >= 0 && selected < INT32_MAX && moved != *selected + 1) __builtin_trap();
  if (WithoutXScreenSaverProgram(with, program) != text) __builtin_trap();
  return 0;
}
