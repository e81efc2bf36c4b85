#pragma once
// Inside the noise dispatchers: the sources of the types (a type's value before its closing fade and
// fold) and the run that closes them.

#include "shader_NoiseSteps.h"

namespace vaporel {

using NoiseSource = double (*)(const NoiseSample& sample);

// 0.5 for a type outside 1..31 and for the types that need the host noise object while there is
// none; otherwise the source's value with the type's fade to its mean and its fold.
double RunNoiseType(const NoiseSample& sample, NoiseSource source);

// The source of every type as EvaluateNoise computes it.
double NoiseTypeSource(const NoiseSample& sample);
// The layered types 4, 8, 9, 11, 14, 16, 17 and 18, their own fades included.
double LayeredNoiseSource(const NoiseSample& sample);

// Parts of the types that have a planar form in EvaluateNoiseVariant.
// A host object fractal value smoothed into [0, 1].
double SmoothObjectFractal(double value);
// 0.15 x the host object fractal at 2.2 x (point + offset), with the full detail.
double ObjectDisplacement(const NoiseSample& sample, float offsetX, float offsetY, float offsetZ);

}  // namespace vaporel
