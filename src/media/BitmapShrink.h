#pragma once

#include <cstdint>
#include <memory>

#include "base/Bitmap.h"

namespace dorix {

// The bitmap resampled to width x height by area averaging: every target pixel is
// the mean of the source area it covers, so shrinking keeps fine detail from
// aliasing. Meant for shrinking; enlarging gives blocky pixels.
Bitmap ShrinkBitmap(const Bitmap& source, int width, int height);

// The same shrink fed one source row at a time, in any order, so that a decoder never
// holds the full-size picture: each row of sourceWidth 24-bit pixels is added to the
// target rows it covers as it comes. Every source row must be added exactly once
// before Finish, which gives exactly what ShrinkBitmap of the whole picture gives.
class AreaShrinker {
 public:
  AreaShrinker(int sourceWidth, int sourceHeight, int width, int height);
  ~AreaShrinker();
  AreaShrinker(const AreaShrinker&) = delete;
  AreaShrinker& operator=(const AreaShrinker&) = delete;

  void AddRow(int y, const uint8_t* row);
  Bitmap Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dorix
