/*
 * Keeps the inhibitions in two maps: entries_ by cookie, and byOwner_ from each caller to its
 * cookies. Add, Remove and RemoveOwner update both maps together, so each cookie listed under a
 * caller has an entry, and each entry is listed under its owner.
 */
#include "idle/Inhibitions.h"

namespace dorix::idle {

std::string Inhibitions::Kept(const std::string& text) {
  if (text.size() <= kMaxText) return text;
  size_t end = kMaxText;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

uint32_t Inhibitions::Add(const std::string& owner, const std::string& application,
                          const std::string& reason) {
  std::vector<uint32_t>& own = byOwner_[owner];
  if (own.size() >= kMaxPerCaller) return 0;
  while (next_ == 0 || entries_.count(next_) != 0) ++next_;
  const uint32_t cookie = next_++;
  entries_.emplace(cookie, Entry{owner, Kept(application), Kept(reason)});
  own.push_back(cookie);
  return cookie;
}

bool Inhibitions::Remove(uint32_t cookie, const std::string& owner) {
  const auto it = entries_.find(cookie);
  if (it == entries_.end() || it->second.owner != owner) return false;
  entries_.erase(it);
  const auto own = byOwner_.find(owner);
  std::erase(own->second, cookie);  // a caller's few, not everyone's
  // Dropping an emptied list keeps HasOwner true only for callers that still hold an inhibition.
  if (own->second.empty()) byOwner_.erase(own);
  return true;
}

size_t Inhibitions::RemoveOwner(const std::string& owner) {
  const auto own = byOwner_.find(owner);
  if (own == byOwner_.end()) return 0;
  for (const uint32_t cookie : own->second) entries_.erase(cookie);
  const size_t gone = own->second.size();
  byOwner_.erase(own);
  return gone;
}

size_t Inhibitions::CountOf(const std::string& owner) const {
  const auto own = byOwner_.find(owner);
  return own == byOwner_.end() ? 0 : own->second.size();
}

const Inhibitions::Entry* Inhibitions::Find(uint32_t cookie) const {
  const auto it = entries_.find(cookie);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace dorix::idle
