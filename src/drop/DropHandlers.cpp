/*
 * Filters dropped file names by extension and appends them to a list through DroppableList. The
 * picture and music entry points differ only in their extension sets and in the count label the
 * picture drop updates at the end.
 */
#include "drop/DropHandlers.h"

#include <algorithm>

#include "base/FileName.h"
#include "drop/DropFormats.h"
#include "media/MediaKinds.h"

namespace dorix {

namespace {

bool Takes(const std::vector<std::string>& extensions, const std::string& name) {
  // Only the extension is compared case-blind: "Photo.PNG" is matched as ".png" against the
  // lower-case dotted set.
  const std::string ext = LowerAscii(FileExtension(name));
  return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

void DropFiles(DroppableList& list, const std::vector<std::string>& extensions,
               const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // Duplicates are checked against the list as it grows, so a path named twice in one drop is
    // appended once.
    if (Takes(extensions, name) && !list.ContainsIgnoringCase(name)) list.AppendChecked(name);
    list.SelectLast();
    list.MarkChanged();
  }
}

}  // namespace

const std::vector<std::string>& DropPictureExtensions() {
  // Every picture kind but the long spelling ".jpeg", which drops have never taken.
  static const std::vector<std::string> extensions = [] {
    std::vector<std::string> all = MediaExtensions(MediaClass::Picture);
    // Built once, on the first call; the erase removes every ".jpeg" entry the picture table
    // holds.
    std::erase(all, ".jpeg");
    return all;
  }();
  return extensions;
}

const std::vector<std::string>& DropMusicExtensions() {
  static const std::vector<std::string> extensions = MediaExtensions(MediaClass::Music);
  return extensions;
}

void DropPictureFiles(DroppableList& list, const std::vector<std::string>& names) {
  DropFiles(list, DropPictureExtensions(), names);
  list.UpdateCountLabel();
}

void DropMusicFiles(DroppableList& list, const std::vector<std::string>& names) {
  DropFiles(list, DropMusicExtensions(), names);
}

}  // namespace dorix
