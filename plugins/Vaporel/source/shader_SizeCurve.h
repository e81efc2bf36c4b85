#pragma once
// The curve that maps a specular size to the value the lighting models keep beside it.

namespace vaporel {

// Replaces the size by its curve value: a power curve below 0.05, above it the host's spline over
// one of two tables, reaching 0.61 from a size of 2 on.
void SpecularSizeCurve(float& value);

}  // namespace vaporel
