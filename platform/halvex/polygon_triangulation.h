#pragma once
// Polygons of any corner count as the host's polygons: triangles and quads whose split runs inside
// them.

#include <array>
#include <cstdint>
#include <vector>

#include "halvex/records.h"

namespace halvex {

// Corners a, b, c, d of one host polygon as positions in the source polygon's corner list; a
// triangle repeats c as d. The host splits a quad into (a, b, c) and (a, c, d).
using PolygonCorners = std::array<uint32_t, 4>;

// The polygon with the points of its corners, in order, as host polygons wound as it is: a triangle
// stays; a quad stays, turned by one corner when it is concave at b or d; a larger polygon becomes
// triangles clipped ear by ear in its plane, which cover it once when its outline does not cross
// itself. Fewer than three corners give nothing.
std::vector<PolygonCorners> HostPolygons(const std::vector<Vector3Value>& corners);

}  // namespace halvex
