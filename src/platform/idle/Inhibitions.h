#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dorix::idle {

// The applications holding the screen saver off (a video player, a presentation):
// each Inhibit gives a cookie that only the same caller can hand back, and all of a
// caller's inhibitions end when its connection does. Cookies are never 0 and never
// two alike at once.
class Inhibitions {
 public:
  struct Entry {
    uint32_t cookie;
    std::string owner;  // the caller's unique bus name
    std::string application;
    std::string reason;
  };

  uint32_t Add(const std::string& owner, const std::string& application, const std::string& reason);
  // False when the cookie is unknown or someone else's.
  bool Remove(uint32_t cookie, const std::string& owner);
  // Every inhibition of that caller; how many there were.
  size_t RemoveOwner(const std::string& owner);
  bool HasOwner(const std::string& owner) const;
  size_t Count() const { return entries_.size(); }
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  bool InUse(uint32_t cookie) const;

  std::vector<Entry> entries_;
  uint32_t next_ = 1;
};

}  // namespace dorix::idle
