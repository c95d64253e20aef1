#pragma once

// One of the builder's two lists (pictures or music): full paths with check marks, in
// show order, and a selection. Only the list rules live here; which operation marks the
// project changed, and when a thumbnail is due, is the project model's business.

#include <string>
#include <vector>

namespace dorix::builder {

struct MediaEntry {
  std::string Path;
  bool Checked = true;
  bool operator==(const MediaEntry&) const = default;
};

class MediaList {
 public:
  const std::vector<MediaEntry>& Entries() const { return entries_; }
  int Count() const { return static_cast<int>(entries_.size()); }
  bool Empty() const { return entries_.empty(); }
  const MediaEntry& At(int index) const { return entries_.at(static_cast<size_t>(index)); }

  // -1 when nothing is selected.
  int Selected() const { return selected_; }
  bool HasSelection() const { return selected_ >= 0 && selected_ < Count(); }
  // An index out of range clears the selection.
  void Select(int index);
  void SelectLast() { Select(Count() - 1); }

  // Whether path is in the list, compared ignoring case (ASCII letters).
  bool Contains(const std::string& path) const;
  void Append(std::string path, bool checked = true);
  // Removes the selected entry and selects the one now at its index, or the new last
  // when it was the last. False without a valid selection.
  bool RemoveSelected();
  void Clear();
  // Swap the selected entry (with its mark) with its neighbour; it stays selected.
  // False (nothing moved) at the top / bottom or without a selection.
  bool MoveSelectedUp();
  bool MoveSelectedDown();
  // False for an index out of range.
  bool SetChecked(int index, bool checked);

  // Paths of the checked entries, in list order.
  std::vector<std::string> CheckedPaths() const;

 private:
  std::vector<MediaEntry> entries_;
  int selected_ = -1;
};

// Path equality as the builder's lists use it: ASCII letters ignoring case.
bool SamePathIgnoringCase(const std::string& a, const std::string& b);

}  // namespace dorix::builder
