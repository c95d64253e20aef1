#pragma once

#include <cstdint>

namespace dorix::builder {

// Which parts of the project changed since the window was made or a project loaded;
// they decide which sections a save rewrites. Saving never clears them.
enum class Changed : uint8_t { Images = 1, Music = 2, Tree = 4 };

class ChangeMarks {
 public:
  void Mark(Changed part) { bits_ |= static_cast<uint8_t>(part); }
  bool Has(Changed part) const { return (bits_ & static_cast<uint8_t>(part)) != 0; }
  bool Any() const { return bits_ != 0; }
  void Clear() { bits_ = 0; }

 private:
  uint8_t bits_ = 0;
};

}  // namespace dorix::builder
