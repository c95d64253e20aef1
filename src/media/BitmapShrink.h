#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "base/Bitmap.h"
#include "media/DeepBitmap.h"

namespace dorix {

// The bitmap resampled to width x height by area averaging: every target pixel is
// the mean of the source area it covers, so shrinking keeps fine detail from
// aliasing. Meant for shrinking; enlarging gives blocky pixels.
Bitmap ShrinkBitmap(const Bitmap& source, int width, int height);

// The same shrink fed one source row at a time, in any order, so that a decoder never
// holds the full-size picture: each row of sourceWidth pixels (three samples each, blue
// first) is added to the target rows it covers as it comes. Every source row must be
// added exactly once before Finish, which gives exactly what ShrinkBitmap of the whole
// picture gives. Sample is uint8_t (into a Bitmap) or uint16_t (into a DeepBitmap).
template <typename Sample>
class BasicAreaShrinker {
 public:
  using Output = std::conditional_t<sizeof(Sample) == 1, Bitmap, DeepBitmap>;

  BasicAreaShrinker(int sourceWidth, int sourceHeight, int width, int height);
  ~BasicAreaShrinker();
  BasicAreaShrinker(const BasicAreaShrinker&) = delete;
  BasicAreaShrinker& operator=(const BasicAreaShrinker&) = delete;

  void AddRow(int y, const Sample* row);
  Output Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

using AreaShrinker = BasicAreaShrinker<uint8_t>;
using DeepAreaShrinker = BasicAreaShrinker<uint16_t>;

}  // namespace dorix
