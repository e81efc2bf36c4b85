#pragma once
// Surfaces of revolution: a shape's profiles turned about the z axis into meshes.

#include <cstdint>

#include "scx/foundation/result_code.h"
#include "scx/scene/primitive_shape.h"

namespace scx {

// Turns `profile` from the shape's revolutionStart to revolutionEnd in revolutionSegments steps
// into a mesh stored in shape.meshes[slot]: one ring of profile points per step, two faces per
// quad, less the faces that would collapse on the axis at either end of the profile. `winding`
// is the side the faces show: front faces wind so that they face the way the front normals point.
// No segments: ResultOutOfRange; no profile: ResultInvalidPointer.
ResultCode BuildRevolution(PrimitiveShape& shape, const ShapeProfile& profile, uint32_t slot, uint8_t winding);

// The side and cap surfaces for the shape's sides: the back set for back or both, then the front
// set unless back. Caps are built where their profiles exist. Meshes built before a failure stay in
// their slots.
ResultCode RevolveProfiles(PrimitiveShape& shape);

}  // namespace scx
