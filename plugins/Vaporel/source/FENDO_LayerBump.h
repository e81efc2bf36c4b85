#pragma once
// A layer's noise value and bump, shared by FENDO's and ZORPA's normal perturbation.

#include <cstdint>

#include "FENDO_Render.h"
#include "shader_Triple.h"

namespace vaporel::fendo {

// 0 below lo and 1 from lo on when the contrast closes the ramp (lo = hi), else the clamped ramp
// from lo = 0.5 c to hi = 1 - 0.5 c.
double HardnessRamp(double v, double contrast);
// 100 times the scale times the summed size of the footprint in texture space (the identity
// without one).
double FootprintWidth(const HostSample& sample, double scale);

// Where and how a layer's noise is evaluated.
struct LayerNoise {
    float step, filter;  // finite-difference step and filter scale
    float& value;        // the layer's value field
    Triple valuePoint;   // of the value alone
    Triple bumpPoint;    // of the bump's samples
    float time = 0.0f;   // the noise's fourth coordinate
    bool ownValueWidth = false;  // the value alone takes the layer's own footprint width
};

// The layer's noise value and its bump of the normal n (n itself without a bump), the noise
// evaluated by `evaluate`; the width of the sample's noise calls moves on to the bump's (or the
// value's own).
Triple LayerNormal(NoiseFunction evaluate, const FendoLayer& l, const LayerNoise& layer, const HostSample& sample,
                   const Triple& n, double& width, ShaderThreadData& thread);

}  // namespace vaporel::fendo
