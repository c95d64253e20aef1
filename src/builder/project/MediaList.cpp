/*
 * Keeps an ordered list of paths, each with a check mark, plus one selection index. The operations
 * keep that index either in range or at -1. CheckedPaths reads out the marked paths in list order.
 */
#include "builder/project/MediaList.h"

#include <algorithm>
#include <utility>

namespace dorix::builder {

bool SamePathIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    // Only ASCII A..Z are folded, so any other bytes must match exactly. The four-iterator
    // std::equal returns false when the lengths differ.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return lower(x) == lower(y);
  });
}

void MediaList::Select(int index) {
  // Any index outside 0..Count()-1 becomes -1, including every index on an empty list.
  selected_ = index >= 0 && index < Count() ? index : -1;
}

bool MediaList::Contains(const std::string& path) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const MediaEntry& e) { return SamePathIgnoringCase(e.Path, path); });
}

void MediaList::Append(std::string path, bool checked) {
  entries_.push_back({std::move(path), checked});
}

bool MediaList::RemoveSelected() {
  if (!HasSelection()) return false;
  const int index = selected_;
  entries_.erase(entries_.begin() + index);
  // With three entries and the last (2) selected, the erase leaves two, and min(2, 1) selects the
  // new last. Removing the only entry gives min(0, -1) = -1, which clears the selection.
  Select(std::min(index, Count() - 1));
  return true;
}

void MediaList::Clear() {
  entries_.clear();
  selected_ = -1;
}

bool MediaList::MoveSelectedUp() {
  if (!HasSelection() || selected_ == 0) return false;
  std::swap(entries_[static_cast<size_t>(selected_)], entries_[static_cast<size_t>(selected_ - 1)]);
  --selected_;
  return true;
}

bool MediaList::MoveSelectedDown() {
  if (!HasSelection() || selected_ >= Count() - 1) return false;
  std::swap(entries_[static_cast<size_t>(selected_)], entries_[static_cast<size_t>(selected_ + 1)]);
  ++selected_;
  return true;
}

bool MediaList::SetChecked(int index, bool checked) {
  if (index < 0 || index >= Count()) return false;
  entries_[static_cast<size_t>(index)].Checked = checked;
  return true;
}

std::vector<std::string> MediaList::CheckedPaths() const {
  std::vector<std::string> paths;
  for (const MediaEntry& e : entries_)
    if (e.Checked) paths.push_back(e.Path);
  return paths;
}

}  // namespace dorix::builder
