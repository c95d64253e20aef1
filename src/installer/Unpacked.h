#pragma once

#include <functional>
#include <string>

namespace dorix::installer {

// makeself unpacks an installer into "selfgz<digits>" in $TMPDIR (or /tmp), runs it
// there and removes the folder when it ends. A kill leaves the folder behind, and so does
// makeself itself when it refuses a damaged installer (it checks the archive after making
// the folder). Removes such folders of earlier runs from folder: this user's, that no
// process works in, holding (part of) a payload of ours, or nothing at all;
// an empty one only once it is ten minutes old, as a running installer's folder stays
// empty while it checks its archive. Each one removed is passed to removed.
void ClearUnpackedLeftovers(const std::string& folder,
                            const std::function<void(const std::string&)>& removed);

// True when the folder is one makeself unpacked an installer into.
bool IsUnpackFolder(const std::string& folder);

}  // namespace dorix::installer
