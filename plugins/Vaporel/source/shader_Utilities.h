#pragma once
// Small services the shader units share.

namespace vaporel {

// smoothstep(a, b, x') - smoothstep(c, d, x'), x' being x wrapped into [0, period) (x itself for a
// period of 0): for a <= b <= c <= d a pulse that rises between a and b and falls between c and d.
float PulseWave(float a, float b, float c, float d, float period, float x);

}  // namespace vaporel
