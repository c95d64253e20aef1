#pragma once

// What the builder does with files dropped on its picture list and its music list.
// The lists belong to the builder's window; it hands them in through DroppableList.

#include <string>
#include <vector>

namespace dorix {

// The few things a drop asks of a list of media paths.
class DroppableList {
 public:
  virtual ~DroppableList() = default;
  // Whether path is already an entry, compared ignoring case.
  virtual bool ContainsIgnoringCase(const std::string& path) const = 0;
  // Appends path as a new, checked entry.
  virtual void AppendChecked(const std::string& path) = 0;
  // Selects the last entry (nothing when the list is empty); the picture list also
  // shows its thumbnail. A thumbnail that cannot be made is reported by the list
  // and the drop goes on: this must not throw.
  virtual void SelectLast() = 0;
  // Marks the list as changed, so that the next save rewrites it.
  virtual void MarkChanged() = 0;
  // Called once when a picture drop is done: "Images Count: " and the entry count.
  virtual void UpdateCountLabel() {}
};

// The extensions each list takes from a drop, lower-case with the dot: filters over the
// media-kinds table. Pictures: every picture kind but ".jpeg"; music: every music kind.
const std::vector<std::string>& DropPictureExtensions();
const std::vector<std::string>& DropMusicExtensions();

// For each name in order: appended, checked, when its lower-cased extension is one
// the list takes and the path is not in the list yet; then, accepted or not, the
// last entry is selected and the list marked. Pictures end with UpdateCountLabel.
void DropPictureFiles(DroppableList& list, const std::vector<std::string>& names);
void DropMusicFiles(DroppableList& list, const std::vector<std::string>& names);

}  // namespace dorix
