/*
 * Defines the noise library's shared state and fills each random table from a generator local to
 * the call.
 */
#include "shader_NoiseTables.h"

#include "shader_Random.h"

namespace vaporel {

void* HostNoiseObject = nullptr;
NoiseImpulse NoiseImpulseTable[kNoiseTableSize];
float NoiseCellTable[kNoiseTableSize];
float NoiseGradientTable[kNoiseTableSize];

namespace {
void FillSigned(float (&table)[kNoiseTableSize], int32_t seed) {
    RandomGenerator generator;
    generator.Seed(seed);
    for (float& value : table) value = static_cast<float>(generator.Signed());
}
}  // namespace

void FillNoiseCellTable(int32_t seed) { FillSigned(NoiseCellTable, seed); }

void FillNoiseGradientTable(int32_t seed) { FillSigned(NoiseGradientTable, seed); }

void FillNoiseImpulseTable(int32_t seed) {
    RandomGenerator generator;
    generator.Seed(seed);
    // The order of the draws is part of the result: four uniforms, then the amplitude, entry by
    // entry. An extra or swapped draw gives other values for the same seed.
    for (NoiseImpulse& impulse : NoiseImpulseTable) {
        for (float& value : impulse.uniform) value = static_cast<float>(generator.Uniform());
        impulse.amplitude = static_cast<float>(generator.Signed());
    }
}

}  // namespace vaporel
