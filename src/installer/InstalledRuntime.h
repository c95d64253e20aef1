#pragma once

// The carried runtime on the receiving machine (platform/CarriedRuntime.h): laid into
// {sys}/runtime/<version>/ once, shared by every saver installed with that version, and
// taken away once nothing installed is bound to it any more.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "installer/Places.h"

namespace dorix::installer {

// The runtime a payload carries.
struct PayloadRuntime {
  std::string folder;  // in the payload: runtime/<version>
  std::string version;
  bool soundFont = false;  // it holds the General MIDI SoundFont (a MIDI show)
};

// The one runtime of the payload; nothing when it carries none (or more than one).
std::optional<PayloadRuntime> RuntimeOfPayload(const std::string& payloadDir);

// {sys}/runtime/<version>.
std::string InstalledRuntimeFolder(const Places& places, const std::string& version);

// Whether folder holds a complete runtime: its record and every file the record lists.
bool RuntimeComplete(const std::string& folder);

// Lays the payload's runtime into to, unless a complete one lies there already, whole
// or not at all (it is put in place by one rename); adds the SoundFont when the payload
// has it and the installed one lacks it. True when it laid the runtime (it was not
// there before). Throws IniWriteError naming what it could not write.
bool LayRuntime(const PayloadRuntime& from, const std::string& to);

// The runtime folders that installed savers use: those their records name, and those
// that the programs and modules in {sys} are bound to.
std::vector<std::string> RuntimesInUse(const Places& places,
                                       const std::vector<std::string>& recordedRuntimes);

// Removes each runtime in {sys}/runtime/ that is not in use, and what killed
// installations left there; says what it removed.
void ClearUnusedRuntimes(const Places& places, const std::vector<std::string>& inUse,
                         const std::function<void(const std::string&)>& say);

}  // namespace dorix::installer
