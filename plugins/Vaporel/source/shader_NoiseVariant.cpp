// MERKA's dispatcher: the types that have a planar form sample (x, y) with the time as the third
// coordinate; every other type is EvaluateNoise's.
#include "_api_v7/hvx_shading.h"
#include "shader_Noise.h"
#include "shader_NoiseCellular.h"
#include "shader_NoiseLattice.h"
#include "shader_NoiseSources.h"
#include "shader_NoiseTables.h"

namespace vaporel {
namespace {

float ToFloat(double v) { return static_cast<float>(v); }

// Returns the value before fade and fold, since RunNoiseType applies both to whatever source it is
// given; doing either here would apply it twice.
double PlanarSource(const NoiseSample& s) {
    switch (static_cast<NoiseType>(s.type)) {
        case NoiseType::kObjectFractal:
            // The footprint lowers the detail first: with footprint 0.5, pixel scale 0.25 and
            // detail 8, W is 4 and the limit is 8 + 0.25 x (4 - 8) = 7.
            return SmoothObjectFractal(
                hvx7::HostObjectFractal2D(HostNoiseObject, s.x, s.y, s.time, ToFloat(s.OctaveLimit())));
        case NoiseType::kSparseConvolution:
            // Maps the signed value so that -1 becomes 0, 0 becomes 0.5 and 1 becomes 1.
            return (SparseConvolutionNoise3D(s.x, s.y, s.time) + 1.0) * 0.5;
        case NoiseType::kCellF1:
            return PlanarCellF1(s.x, s.y, s.time, 1.0f);
        case NoiseType::kCellF2:
            return PlanarCellF2(s.x, s.y, s.time, 1.0f);
        case NoiseType::kCellF2MinusF1:
            return PlanarCellF2MinusF1(s.x, s.y, s.time, 1.0f);
        case NoiseType::kDisplacedCellF1: {
            const double d1 = ObjectDisplacement(s, 0, 0, 0);
            // The second offset reads the fractal at another place; with equal offsets d1 and d2
            // would be the same and points would shift only along the diagonal.
            const double d2 = ObjectDisplacement(s, 7, 9, 4);
            return PlanarCellF1(ToFloat(s.x + d1), ToFloat(s.y + d2), s.time, 1.0f);
        }
        case NoiseType::kCellFeature:
            return PlanarCellFeatureNoise(s.x, s.y, s.time, 1.0f);
        case NoiseType::kDistorted:
            return PlanarDistortedNoise(s.x, s.y, s.time, 1.0f);
        default:
            return NoiseTypeSource(s);
    }
}

}  // namespace

double EvaluateNoiseVariant(int32_t type, float x, float y, float z, float detail, float time, int32_t fold,
                            float footprint, float pixelScale) {
    // The braces fill NoiseSample by position, so the arguments must keep the order of its fields;
    // two swapped floats would still compile.
    return RunNoiseType({type, x, y, z, detail, time, fold, footprint, pixelScale}, &PlanarSource);
}

}  // namespace vaporel
