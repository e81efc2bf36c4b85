/*
 * Draws one signed random number per entry in index order, so equal a and b repeat the same table.
 */
#include "shader_Jitter.h"

#include "shader_Random.h"

namespace vaporel {

void FillJitterTable(JitterTable& table, float a, float b) {
    RandomGenerator generator;
    generator.Seed(kJitterSeed);
    for (float& entry : table) entry = static_cast<float>(generator.Signed() * a * b * 0.5);
}

}  // namespace vaporel
