#include <cstdint>
#include <string>

#include "installer/SetupScript.h"

// Any bytes as an installer script: the reader accepts or refuses, and what it accepts
// it writes back in a form it reads the same way.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dorix::installer;
  try {
    const SetupScript script = ParseSetupScript(std::string(reinterpret_cast<const char*>(data), size));
    const std::string text = FormatSetupScript(script);
    if (FormatSetupScript(ParseSetupScript(text)) != text) __builtin_trap();
  } catch (const ScriptError&) {
  }
  return 0;
}
