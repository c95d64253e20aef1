#pragma once

#include <vector>

#include "base/Geometry.h"
#include "effects/Region.h"

namespace dorix {

struct Point {
  int x;
  int y;
};

// Collects rectangles, rounded rectangles and triangles and unites them into a
// Region in one top-to-bottom sweep, instead of merging one shape at a time.
//
// Every shape becomes row-constant pieces first: a rectangle is one piece, a rounded
// rectangle or a triangle one piece per run of rows with the same extent. A pixel
// belongs to a rounded rectangle or a triangle when its centre lies inside the shape
// (on a left or top edge counts as inside, on a right or bottom edge as outside), so
// neighbouring shapes that share an edge neither overlap nor leave a gap.
class RegionBuilder {
 public:
  // Pieces outside clip are dropped; the region never reaches beyond it.
  void Reset(const Rect& clip);

  void AddRect(const Rect& r);
  // A rectangle whose corners are quarter ellipses of the given full width and height
  // (each at most the rectangle's own width and height).
  void AddRoundRect(const Rect& r, int ellipseWidth, int ellipseHeight);
  // Winding fill; for a triangle that is simply its inside.
  void AddTriangle(Point a, Point b, Point c);

  // The union of everything added since Reset; the pieces are used up.
  void Build(Region& out);

 private:
  struct Piece {
    int left, top, right, bottom;
  };
  struct Active {
    int left, right, bottom;
  };
  void AddRow(int y, int left, int right);  // joins the previous row's piece when alike
  void FlushRow();

  Rect clip_{};
  std::vector<Piece> pieces_;
  Piece pending_{0, 0, 0, 0};
  bool hasPending_ = false;

  std::vector<Piece> sorted_;
  std::vector<int> rowStart_;
  std::vector<Active> active_, incoming_, merged_;
  std::vector<Span> spans_;
};

}  // namespace dorix
