// ZORPA's normal perturbation: the mask's normal (bent by the mask's shader or from the slope of its
// image), each layer's bump, the layers blended by their shares and pulled toward the mask's normal.
#include <cmath>

#include "FENDO_LayerBump.h"
#include "ZORPA_Render.h"
#include "_api_v7/hvx_channel.h"
#include "shader_Lighting.h"
#include "shader_Noise.h"
#include "shader_Render.h"
#include "shader_Vector.h"

namespace vaporel::zorpa {
namespace {

constexpr double kThird = 0.33333333333333;
constexpr double kImageBumpGain = 3.5;

// The mask's shader bends the sample's normal in its lookup; the sample keeps the prepared normal.
// False when its blocks cannot take the record.
bool ShaderNormal(ShaderInstanceData& block, const ZorpaSettings& s, ShaderThreadData& t, HostSample& sample) {
    const int32_t index = hvx7::HostSlot<v7::shading::ThreadIndex>()(&sample);
    hvx7::BaseChannel::PutContentRequest(hvx7::BaseChannel::ContentObject(s.quorinChannel), kPerturbRequest);
    if (!HandToMaskShader(block, index, MaskSampleRecord(t, kPerturbRecordCode))) return false;
    SampleMask(s, t, sample, Vector{});
    t.quorinNormal = sample.normal;
    sample.normal = t.shadingNormal;
    return true;
}

// The slope of the mask's image across a texel either way along u and v tilts the normal.
void ImageNormal(const ZorpaSettings& s, ShaderThreadData& t, const HostSample& sample) {
    const float k = hvx7::BaseChannel::HasContent(s.quorinChannel) ? s.maskParam7 : 1.0f;
    Vector at = t.quorinUvw[0];
    double luminance[4];
    const float stepU = k * t.maskStepU, stepV = k * t.maskStepV;
    const auto lookup = [&](int i) {
        const Vector c = SampleMask(s, t, sample, at);
        luminance[i] = (double{c.x} + c.y + c.z) * kThird;
    };
    at.x += stepU;
    lookup(0);
    at.x -= 2.0f * stepU;
    lookup(1);
    at.x += stepU;
    at.y += stepV;
    lookup(2);
    at.y -= 2.0f * stepV;
    lookup(3);
    const double gu = (3.0 * luminance[1] * kThird - 3.0 * luminance[0] * kThird) * kImageBumpGain;
    const double gv = (3.0 * luminance[2] * kThird - 3.0 * luminance[3] * kThird) * kImageBumpGain;
    t.quorinNormal =
        Normalized(Triple(sample.normal) + Triple(sample.tangentU) * gu + Triple(sample.tangentV) * gv).ToVector();
}

// The mask's weight on its normal: below the midpoint from layer 1's pair of values, from it on
// from layer 2's, ramped over the band each pair's width gives.
double MaskNormalWeight(const ZorpaSettings& s, double q) {
    if (q < 0.5) {
        const double lo = 0.5 - 0.5 * s.maskLayerParam4Layer1;
        const double t = lo == 0.5 ? (q < lo ? 0.0 : 1.0) : Clamp01((q - lo) / (0.5 - lo));
        return s.maskLayerParam1Layer1 + t * s.maskLayerParam3Layer1;
    }
    const double hi = 0.5 + 0.5 * s.maskLayerParam4Layer2;
    const double t = hi == 0.5 ? 1.0 : Clamp01((q - 0.5) / (hi - 0.5));
    return s.maskLayerParam1Layer2 + (1.0 - t) * s.maskLayerParam3Layer2;
}

Triple MappedPoint(const Triple& p, const Matrix3x4& m) {
    Vector out{};
    TransformPoint(out, p.ToVector(), m);
    return out;
}

}  // namespace

void PerturbNormal(ShaderInstanceData* block, HostSample* sample) {
    const std::optional<SampleRecords> records = BeginSample(block, sample);
    if (!records) return;
    auto& [t, s, first] = *records;

    float time = 0.0f;
    if (s.layerBlend) {
        const uint32_t kept = sample->channelContext;
        sample->time = t.quorinChannelContext;
        time = s.maskParam3;
        if (first.quorinShaderState <= 0 || !ShaderNormal(*block, s, t, *sample)) ImageNormal(s, t, *sample);
        t.quorinNormalWeight = static_cast<float>(MaskNormalWeight(s, t.quorinMaskValue));
        sample->channelContext = kept;
    }
    t.shadingNormal = sample->normal;

    const Triple n = sample->normal;
    const Triple p = t.noisePoints[0];
    const Matrix3x4& m = TextureSpaceOf(*sample).worldToObject;
    double width = 0.0;
    Triple n1 = n, n2 = n;
    if (s.layer1On && t.layer1Weighted) {
        const ZorpaLayer& l = s.layer1;
        n1 = fendo::LayerNormal(&EvaluateNoise, l,
                                {s.bumpStep1, t.bumpFilter1, t.bumpValue1, p * l.bumpScale,
                                 MappedPoint(p, m) * l.bumpScale, s.previewActive ? time : l.bumpExtra, true},
                                *sample, n, width, t);
    }
    if (s.layer2On && t.layer2Weighted) {
        const ZorpaLayer& l = s.layer2;
        n2 = fendo::LayerNormal(&EvaluateNoise, l,
                                {s.bumpStep2, t.bumpFilter2, t.bumpValue2, p * l.bumpScale,
                                 MappedPoint(p * l.bumpScale, m), s.previewActive ? time : l.bumpExtra, false},
                                *sample, n, width, t);
    }

    Triple result;
    if (!s.layerBlend) result = s.editedLayer == 0 ? n1 : n2;
    else if (!t.layer1Weighted || !t.layer2Weighted) result = t.layer1Weighted ? n1 : n2;
    else result = Normalized(n2 + (n1 - n2) * t.layer1Share);
    const Triple final = Normalized(result + (Triple(t.quorinNormal) - result) * t.quorinNormalWeight);
    sample->normal = final.ToVector();
    t.shadingNormal = (sample->normalSide < 0.0f ? -final : final).ToVector();
}

}  // namespace vaporel::zorpa
