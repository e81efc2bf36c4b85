// ZORPA's alpha evaluation: the sample's points in the mask's space, the mask's value and the layers'
// weight, shares and in-use flags, and the sample's alpha.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "ZORPA_Render.h"
#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_shading.h"
#include "shader_Lighting.h"
#include "shader_Render.h"
#include "shader_Vector.h"

namespace vaporel::zorpa {
namespace {

constexpr double kThird = 0.33333333333333;
constexpr int32_t kUvwProjection = 6;
constexpr uint8_t kSecondRecordKind = 2;

Vector Mapped(const Matrix3x4& m, const Vector& point) {
    Vector out{};
    TransformPoint(out, point, m);
    return out;
}

double AxisLength(const Vector& axis) { return Length(Triple(axis)); }

// The sample point and its three neighbours: in the object's reference space with a mapping record,
// else where they lie; and the same points in the mask's placement space.
void MaskPoints(ShaderThreadData& t, const ZorpaSettings& s, const HostSample& sample) {
    Vector* points = t.noisePoints;
    if (sample.objectTransforms) {
        points[0] = sample.referencePosition;
        for (int k = 0; k < 3; ++k) {
            // Carries each neighbour's offset from the sample over to the reference point: a
            // neighbour at 10.5 beside a sample at 10 lands at 2.5 when the reference is 2.
            points[k + 1] =
                (Triple(sample.auxiliaryPoints[k]) - Triple(sample.position) + Triple(sample.referencePosition)).ToVector();
        }
        for (int k = 0; k < 4; ++k) {
            // Goes through object space first and then into the placement; only this branch
            // multiplies the result by 100.
            const Vector placed = Mapped(s.quorinPlacement, Mapped(sample.objectTransforms->worldToObject, points[k]));
            t.quorinPoints[k] = (Triple(placed) * 100.0).ToVector();
        }
    } else {
        points[0] = sample.position;
        std::copy(std::begin(sample.auxiliaryPoints), std::end(sample.auxiliaryPoints), points + 1);
        for (int k = 0; k < 4; ++k) t.quorinPoints[k] = Mapped(s.quorinPlacement, points[k]);
    }
}

// The mask's two mapping records, once per render: the first sample that needs them fills them while
// the others wait; every thread then takes the channel context computed from that sample.
void PrepareMaskRecords(ShaderThreadData& first, const ZorpaSettings& s, const HostSample& sample) {
    // The state lives in the first thread's record, which the threads share: 0 untouched, 1 being
    // filled, 2 ready. It must be 0 again before a render that needs new records. The exchange
    // lets exactly one thread through to do the filling.
    std::atomic_ref<int32_t> state(first.quorinPrepared);
    int32_t expected = 0;
    // Also taken when the state is already 2, in which case the wait below ends at once. The
    // waiters have no other way out, so every path of the filling thread must reach the final
    // store.
    if (!state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
        while (state.load(std::memory_order_acquire) != 2) std::this_thread::yield();
        return;
    }
    Matrix3x4 scaled = s.quorinPlacement;
    // Only the axes shrink to a hundredth; the placement's offset keeps its value.
    for (Vector* axis : {&scaled.xAxis, &scaled.yAxis, &scaled.zAxis}) *axis = (Triple(*axis) * 0.01).ToVector();
    if (v7::HostTextureSpace* record = first.shadingObject1) {
        // Words that the mask has no setting for come from the mapping of the sample's object, or
        // are zero when it has none.
        const v7::HostTextureSpace none{};
        const v7::HostTextureSpace& own = sample.objectTransforms ? *sample.objectTransforms : none;
        record->flags[0] = static_cast<uint8_t>(s.quorinSpareLong);
        record->flags[1] = own.flags[1];
        record->flags[2] = static_cast<uint8_t>(s.quorinProjection);
        record->flags[3] = own.flags[3];
        record->mappingWord = own.mappingWord;
        record->extraWords[0] = own.extraWords[0];
        record->extraWords[1] = own.extraWords[1];
        record->offsetU = s.quorinOffsetUCopy;
        record->offsetV = s.quorinOffsetVCopy;
        record->tilesU = s.quorinTilesU;
        record->tilesV = s.quorinTilesV;
        // The two matrices must stay inverses of each other, so both are made from the same scaled
        // placement.
        record->objectToWorld = Matrix3x4Inverse(scaled);
        record->worldToObject = scaled;
        hvx7::ShadingSlot204(record);
    }
    // A neutral mapping: projection 0, one tile, no offset and identity matrices.
    // ProjectMaskPoints picks it for UVW projection on records of the second kind.
    if (v7::HostTextureSpace* record = first.shadingObject2) {
        record->flags[2] = 0;
        record->tilesU = record->tilesV = 1.0f;
        record->offsetU = record->offsetV = 0.0f;
        record->objectToWorld = record->worldToObject = Matrix3x4Identity();
        hvx7::ShadingSlot204(record);
    }
    // With the switch on the context is fixed, otherwise it grows with time: time 2 and maskParam3
    // 0.5 give 1.
    first.preparedChannelContext = s.maskSwitch ? s.maskParam3 : sample.time * s.maskParam3;
    // The release pairs with the acquire loads of the waiting threads, so whoever sees 2 also sees
    // the filled records and the context. Nothing shared may be written after it.
    state.store(2, std::memory_order_release);
}

// The four points through the mask's mapping, their spread as the lookup's filter, the footprint in
// the placement's scale and the texture point in its space.
void ProjectMaskPoints(ShaderThreadData& t, const ShaderThreadData& first, const ZorpaSettings& s,
                       const HostSample& sample) {
    // Without a hit object the identity stays, and the points pass through unchanged.
    Matrix3x4 objectInverse = Matrix3x4Identity();
    if (sample.shadedObject && sample.shadedObject->hitObject) {
        objectInverse = Matrix3x4Inverse(hvx7::ObjectMatrix(sample.shadedObject->hitObject));
    }
    const bool uvw = s.quorinProjection == kUvwProjection;
    const bool second = uvw && sample.shadedObject && sample.shadedObject->kind == kSecondRecordKind;
    const v7::HostTextureSpace* record = second ? first.shadingObject2 : first.shadingObject1;
    for (int k = 0; k < 4; ++k) {
        Vector u = sample.referencePosition;
        if (k > 0) {
            u = (Triple(sample.auxiliaryPoints[k - 1]) - Triple(sample.position) + Triple(sample.referencePosition))
                    .ToVector();
        }
        // With UVW projection and the first record the point goes in as it is; in the other cases
        // it is first taken through the inverse of the object's matrix.
        t.quorinUvw[k] = hvx7::ShadingProjectPoint(&sample, record, uvw && !second ? u : Mapped(objectInverse, u));
    }
    // The filter is half the extent of the four points plus a fixed spread. Points from 0.2 to 0.6
    // with parameters whose product is 0.05 give 0.2 + 0.05 = 0.25, so the filter does not shrink
    // to 0 when the points coincide, as long as that product is positive.
    const double spread = double{s.quorinChannelParamA} * s.quorinChannelParamB;
    float Vector::*axes[3] = {&Vector::x, &Vector::y, &Vector::z};
    for (float Vector::*axis : axes) {
        float low = t.quorinUvw[0].*axis, high = low;
        for (const Vector& point : t.quorinUvw) {
            low = std::min(low, point.*axis);
            high = std::max(high, point.*axis);
        }
        t.quorinUvwDelta.*axis = static_cast<float>(0.5 * (double{high} - low) + spread);
    }
    const Matrix3x4& p = s.quorinPlacement;
    t.quorinFootprint = {static_cast<float>(AxisLength(p.xAxis) * sample.footprintDelta.x),
                         static_cast<float>(AxisLength(p.yAxis) * sample.footprintDelta.y),
                         static_cast<float>(AxisLength(p.zAxis) * sample.footprintDelta.z)};
    t.quorinTexturePoint = Mapped(p, sample.surfaceCoordinates);
}

// 0 below lo and 1 from it when the band is closed, else the clamped ramp from lo to hi.
double BandRamp(double v, double lo, double hi) {
    // The equality test also keeps the division below from dividing by zero. A band from 0.2 to
    // 0.6 maps 0.3 to 0.25; with the limits swapped the ramp falls instead, and 0.3 maps to 0.75.
    if (hi == lo) return v < lo ? 0.0 : 1.0;
    return Clamp01((v - lo) * (1.0 / (hi - lo)));
}

}  // namespace

// Works out the mask weight w first and then the layers' shares from it. Besides the alpha it
// leaves the mask value, mix, shares and in-use flags in the thread record. The points have to be
// ready before the mask is projected and sampled.
void EvaluateAlpha(ShaderInstanceData* block, HostSample* sample) {
    const std::optional<SampleRecords> records = BeginSample(block, sample);
    if (!records) return;
    auto& [t, s, first] = *records;
    if (sample->passBuffers) fendo::ReserveLightBuffers(t, *sample->passBuffers);

    const Vector& f = sample->footprintDelta;
    t.filterWidth = std::abs(f.x) + std::abs(f.y) + std::abs(f.z);
    MaskPoints(t, s, *sample);

    // A shortcut for samples whose alpha is bound to be 1: a deciding layer with full alpha brings
    // the sum to 1 alone. It returns before the mask is sampled, so the mask value, shares and
    // flags are not updated on this path.
    if (t.sampleMode == 1) {
        const ZorpaLayer& deciding = s.layerBlend || s.editedLayer != 0 ? s.layer2 : s.layer1;
        if (!deciding.alphaActive || deciding.alphaAmount == 1.0f) {
            sample->alpha = 1.0f;
            return;
        }
    }

    double w = 0.0;
    // Without blending the mask is not sampled: w stays 0, and the mask's normal is the sample's
    // own with weight 0.
    if (!s.layerBlend) {
        t.quorinMaskValue = 0.0f;
        t.layerMix = 0.0f;
        t.quorinNormal = sample->normal;
        t.quorinNormalWeight = 0.0f;
    } else {
        // Has to come before the context is copied and the points are projected, since both read
        // what it fills in the first record.
        PrepareMaskRecords(first, s, *sample);
        t.quorinChannelContext = first.preparedChannelContext;
        ProjectMaskPoints(t, first, s, *sample);
        // The hand-over and the content request both come before SampleMask, which does the
        // lookup.
        if (first.quorinShaderState > 0) {
            const int32_t index = hvx7::HostSlot<v7::shading::ThreadIndex>()(sample);
            HandToMaskShader(*block, index, MaskSampleRecord(t, 0));
        }
        hvx7::BaseChannel::PutContentRequest(hvx7::BaseChannel::ContentObject(s.quorinChannel), kAlphaRequest);
        const Vector colour = SampleMask(s, t, *sample, t.quorinUvw[0]);
        // The mean of the three channels plus an offset: (0.2, 0.4, 0.6) with maskParam4 0.1 gives
        // 0.5.
        const double q =
            Clamp01((double{colour.x} + colour.y + colour.z) * kThird + s.maskParam4);
        t.quorinMaskValue = static_cast<float>(q);
        w = BandRamp(t.quorinMaskValue, t.maskBandLow, t.maskBandHigh);
        t.layerMix = static_cast<float>(w);
    }

    // A layer whose alpha is switched off counts as fully opaque, not as absent.
    double a1 = s.layer1.alphaActive ? double{s.layer1.alphaAmount} : 1.0;
    double a2 = s.layer2.alphaActive ? double{s.layer2.alphaAmount} : 1.0;
    t.layer2Share = static_cast<float>(a2);
    // Without blending only the edited layer counts, so the other one's alpha and in-use flag are
    // cleared.
    if (!s.layerBlend) {
        if (s.editedLayer == 0) {
            t.layer2Share = 0.0f;
            t.layer2Weighted = 0;
            a2 = 0.0;
        } else {
            t.layer1Weighted = 0;
            a1 = 0.0;
        }
    }
    // The mask takes weight from layer 1 only: a1 0.8 at w 0.25 leaves 0.6, and a2 0.3 brings the
    // alpha to 0.9. The sum can pass 1, hence the clamp at the end.
    const double share1 = a1 * (1.0 - w);
    t.layer1Share = static_cast<float>(share1);
    // This function only ever clears the in-use flags, so they must be set before it runs. The
    // exact comparisons leave a layer in use however small its share is.
    if (share1 == 0.0) t.layer1Weighted = 0;
    if (share1 == 1.0 || a2 == 0.0) t.layer2Weighted = 0;
    sample->alpha = static_cast<float>(std::clamp(share1 + a2, 0.0, 1.0));
}

}  // namespace vaporel::zorpa
