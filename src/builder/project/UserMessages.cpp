/*
 * Builds, as plain strings, the texts the builder shows its user: a picture whose thumbnail
 * failed, the paths an add or drop refused, and what making the program the screen saver did.
 */
#include "builder/project/UserMessages.h"

#include "runtime/ProjectSections.h"
#include "runtime/Settings.h"

namespace dorix::builder {

std::string UnreadablePictureMessage(const std::string& path) {
  // FileExists alone decides between the two wordings: a missing file is called moved or deleted;
  // an existing one is called damaged or of the wrong kind.
  if (!FileExists(path)) return "\"" + path + "\" cannot be found; it was moved or deleted.";
  return "\"" + path +
         "\" is not a picture the show can read: the file is damaged, or is not the kind of "
         "picture its name says. The show skips it.";
}

std::string RefusedFilesMessage(const std::vector<std::string>& refused) {
  std::string text = "A project cannot keep these files, so they were not added:";
  // Each refused path gets its own line, followed by the reason MediaPathProblem gives for it.
  for (const std::string& path : refused) text += "\n" + path + ": " + MediaPathProblem(path);
  return text;
}

std::string DefaultSaverMessage(const DefaultSaverOutcome& o) {
  std::string text =
      "This program is now the screen saver:\n" + o.program + "\n\n" + o.systemIni + " names it.";
  // The three cases are checked in order, so a changed list is reported even when the file already
  // existed.
  if (o.xscreensaverChanged)
    text += "\nIt was also added to XScreenSaver's list in " + o.xscreensaverFile + ".";
  else if (o.xscreensaverExists)
    text += "\nXScreenSaver's list in " + o.xscreensaverFile + " already has it.";
  else
    text += "\nXScreenSaver is not set up for you (there is no " + o.xscreensaverFile +
            "), so no list of its was changed.";
  return text;
}

}  // namespace dorix::builder
