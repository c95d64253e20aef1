#pragma once

#include "base/Random.h"
#include "effects/Extents.h"
#include "effects/Region.h"
#include "effects/RegionBuilder.h"

namespace dorix {

constexpr bool IsRegionStyle(int style) {
  return (style >= 58 && style <= 117) || (style >= 123 && style <= 127);
}

// The clip region through which a region style draws the new picture: arcs, blinds
// and box lines, random waves, triangles, swarm and dissolve. The random styles draw
// afresh from the show's generator on every frame.
class RegionStyleBuilder {
 public:
  // out becomes the style's region, clipped to the picture.
  void Build(int style, const FrameExtents& e, Random& random, Region& out);

 private:
  // The two families' shapes, each swept on its own, united into out.
  void UniteParts(Region& out);

  // Most styles are two families of shapes (horizontal and vertical, or two to be
  // intersected); each is swept on its own and the two are combined after, which
  // keeps every sweep narrow.
  RegionBuilder first_;
  RegionBuilder second_;
  Region firstPart_;
  Region secondPart_;
  Region farSide_;  // blinds from two sides, to be cut by those from the other two
  Region nearSide_;
};

}  // namespace dorix
