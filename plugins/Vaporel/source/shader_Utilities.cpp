#include "shader_Utilities.h"

#include <cmath>

#include "shader_Triple.h"

namespace vaporel {

float PulseWave(float a, float b, float c, float d, float period, float x) {
    double wrapped = x;
    if (period != 0.0f) {
        wrapped = x - double{period} * std::trunc(double{x} / period);
        if (wrapped < 0.0) wrapped += period;
    }
    return static_cast<float>(Smoothstep(wrapped, a, b) - Smoothstep(wrapped, c, d));
}

}  // namespace vaporel
