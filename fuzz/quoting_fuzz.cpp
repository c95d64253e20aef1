#include <cstdint>
#include <string>

#include "installer/CompilerProtocol.h"
#include "installer/Places.h"
#include "installer/SetupScript.h"

// Any bytes as a value the builder quotes into a script: where a line can carry it at
// all, the reader gets it back, as a path of the building machine (read as it is) and as
// a text the installing machine reads constants in (its own braces doubled).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dorix::installer;
  const std::string value(reinterpret_cast<const char*>(data), size);
  if (!ScriptCanCarry(value)) return 0;
  static const Places places = Places::FromEnvironment();
  const std::string name = "A" + value;  // a script needs a name
  const std::string text =
      "[Setup]\r\nAppName=" + ScriptQuoted(name, Braces::Doubled) +
      "\r\nDefaultDirName={pf}\\A\r\nOutputBaseFilename=" + ScriptQuoted(value, Braces::AsTheyAre) +
      "\r\n[Files]\r\nSource: " + ScriptQuoted(value, Braces::AsTheyAre) +
      "; DestDir: \"{app}\"\r\n[INI]\r\n" +
      "Filename: \"{win}\\a.ini\"; Section: \"s\"; Key: \"k\"; String: " +
      ScriptQuoted(value, Braces::Doubled) + "\r\n";
  const SetupScript script = ParseSetupScript(text);  // a refusal ends the run: a finding
  if (places.Expand(script.appName) != name || script.outputBaseFilename != value ||
      script.files.at(0).source != value || places.Expand(script.ini.at(0).value) != value)
    __builtin_trap();
  return 0;
}
