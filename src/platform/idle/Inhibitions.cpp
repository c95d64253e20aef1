/*
 * Keeps the list of inhibitions with their owners, and hands out cookies from a counter that skips
 * 0 and any cookie still held. Removing by cookie needs the owner to match; RemoveOwner drops all
 * of one owner's at once.
 */
#include "platform/idle/Inhibitions.h"

#include <algorithm>

namespace dorix::idle {

bool Inhibitions::InUse(uint32_t cookie) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [cookie](const Entry& e) { return e.cookie == cookie; });
}

// When the counter wraps past UINT32_MAX to 0, it steps on to 1, passing any cookie still held;
// each InUse test scans the whole list.
uint32_t Inhibitions::Add(const std::string& owner, const std::string& application,
                          const std::string& reason) {
  while (next_ == 0 || InUse(next_)) ++next_;
  const uint32_t cookie = next_++;
  entries_.push_back({cookie, owner, application, reason});
  return cookie;
}

bool Inhibitions::Remove(uint32_t cookie, const std::string& owner) {
  // Matching the owner as well keeps one caller from ending another caller's inhibition.
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.cookie == cookie && e.owner == owner; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

size_t Inhibitions::RemoveOwner(const std::string& owner) {
  // std::erase_if returns the number of entries removed.
  return std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner; });
}

bool Inhibitions::HasOwner(const std::string& owner) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.owner == owner; });
}

}  // namespace dorix::idle
