#pragma once
// The construction profiles of type "VOLCONTOUR", embedded in the program: the five swept
// cross-sections 505 (circle), 504 (drop), 507 (narrow ellipse), 508 (wide ellipse), 509
// (wedge) and the lower-jaw contours 529 (stop outline) and 530 (ring section). A resource is
// the bytes of an int32 point count n followed by n float32 triples (x, y, z), little-endian:
// exactly 4 + 12 n bytes. The sweep profiles lie in the plane x = 0 (y the height axis, z the
// width axis) and are closed polygons of 100 points that do not repeat their first point; the
// lower-jaw contours are 50-point closed curves in the plane z = 0.

#include <cstdint>
#include <vector>

// The bytes of the resource id, or null for an id the program does not hold.
const std::vector<uint8_t>* QnlFindVolContour(int id);
