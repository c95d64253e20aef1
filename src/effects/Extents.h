#pragma once

namespace dorix {

// The quantities every style of a frame is drawn from: the picture's size, the
// progress in percent, the extents X and Y that grow together to W and H, and the
// snap distance J under which a strip edge jumps to the far side.
struct FrameExtents {
  int W = 0;
  int H = 0;
  int p = 0;
  int X = 0;
  int Y = 0;
  int J = 0;
};

FrameExtents ComputeExtents(int width, int height, int progress, int step);

}  // namespace dorix
