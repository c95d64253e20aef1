#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace dorix::idle {

// The applications holding the screen saver off (a video player, a presentation):
// each Inhibit gives a cookie that only the same caller can hand back, and all of a
// caller's inhibitions end when its connection does. Cookies are never 0 and never
// two alike at once.
//
// Any program on the session bus may call, so what one caller may hold is bounded: at
// most kMaxPerCaller inhibitions, and of each name and reason the first kMaxText bytes.
// Every lookup is by cookie or by caller, never a walk over all inhibitions.
class Inhibitions {
 public:
  static constexpr size_t kMaxPerCaller = 256;
  static constexpr size_t kMaxText = 256;

  struct Entry {
    std::string owner;  // the caller's unique bus name
    std::string application;
    std::string reason;
  };

  // The new inhibition's cookie; 0 when the caller holds kMaxPerCaller already.
  uint32_t Add(const std::string& owner, const std::string& application, const std::string& reason);
  // False when the cookie is unknown or someone else's.
  bool Remove(uint32_t cookie, const std::string& owner);
  // Every inhibition of that caller; how many there were.
  size_t RemoveOwner(const std::string& owner);
  bool HasOwner(const std::string& owner) const { return byOwner_.count(owner) != 0; }
  size_t CountOf(const std::string& owner) const;
  size_t Count() const { return entries_.size(); }
  // The inhibition of that cookie; null when there is none.
  const Entry* Find(uint32_t cookie) const;

  // The text as kept: its first kMaxText bytes, cut where a UTF-8 character begins.
  static std::string Kept(const std::string& text);

 private:
  std::unordered_map<uint32_t, Entry> entries_;
  std::unordered_map<std::string, std::vector<uint32_t>> byOwner_;
  uint32_t next_ = 1;
};

}  // namespace dorix::idle
