#include "scx/w3d/motion_writer.h"

#include <cmath>

#include "scx/scene/host_array.h"
#include "scx/scene/motion_resource.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/quantisation.h"
#include "scx/w3d/stream_writer.h"

namespace scx {
namespace {

// Contexts of the motion block's coded values.
namespace motion_context {
inline constexpr uint32_t kTimeSign = 1;
inline constexpr uint32_t kTime = 2;
inline constexpr uint32_t kPositionSigns = 3;
inline constexpr uint32_t kPosition = 4;
inline constexpr uint32_t kRotationSigns = 5;
inline constexpr uint32_t kRotation = 6;
inline constexpr uint32_t kScaleSigns = 7;
inline constexpr uint32_t kScale = 8;
}  // namespace motion_context

// Times are counted in a fixed step: the multiplier is the float nearest 333.3, the step a float.
constexpr double kTimeMultiplier = 333.29998779296875;
constexpr float kTimeStep = 0.0030003001f;

// The factors of a precision factor: powers of two at 1000, below it powers of a constant.
struct MotionFactors {
    float rotation;
    float positionBase;
    float scale;
};

MotionFactors FactorsFor(uint32_t precisionFactor) {
    if (precisionFactor >= kMaxPrecisionFactor) return {65536.0f, 32768.0f, 32768.0f};
    const int32_t exponent = int32_t(precisionFactor) + 1995;
    return {float(std::pow(1.0027820076332643, exponent)), float(std::pow(1.0020857809803534, exponent)),
            float(std::pow(1.0017378489449165, exponent))};
}

// The position factor of a track: the base, scaled down by the diagonal of the box that the
// differences of consecutive positions span (the first from the origin) when that exceeds 1, and
// never below 1.
float PositionFactor(const KeyFrame* keys, uint32_t count, float base) {
    if (count == 0) return 1.0f;
    Vector3 low, high, previous;
    for (uint32_t k = 0; k < count; ++k) {
        const Vector3 d(keys[k].position.x - previous.x, keys[k].position.y - previous.y,
                        keys[k].position.z - previous.z);
        low = k == 0 ? d : Vector3(std::fmin(low.x, d.x), std::fmin(low.y, d.y), std::fmin(low.z, d.z));
        high = k == 0 ? d : Vector3(std::fmax(high.x, d.x), std::fmax(high.y, d.y), std::fmax(high.z, d.z));
        previous = keys[k].position;
    }
    const double dx = double(high.x) - low.x, dy = double(high.y) - low.y, dz = double(high.z) - low.z;
    const double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float factor = diagonal > 1.0 ? float(base / diagonal) : base;
    return factor < 1.0f ? 1.0f : factor;
}

// Codes one track's keys against the keys before them as rebuilt, and rebuilds them in place.
class TrackCoder {
public:
    TrackCoder(StreamWriter& out, float positionFactor, const MotionFactors& factors)
        : out_(out),
          positionFactor_(positionFactor),
          positionStep_(1.0f / positionFactor),
          rotationFactor_(factors.rotation),
          rotationStep_(1.0f / factors.rotation),
          scaleFactor_(factors.scale),
          scaleStep_(1.0f / factors.scale) {}

    void Code(KeyFrame* keys, uint32_t count) {
        KeyFrame previous;
        for (uint32_t i = 0; i < count && out_.Ok(); ++i) {
            KeyFrame& key = keys[i];
            CodeTime(key, previous.time, i == 0 || i + 1 == count);
            if (i == 0) {
                CodeFirstKey(key);
            } else {
                CodeMoved(key.position, previous.position, positionFactor_, positionStep_,
                          motion_context::kPositionSigns, motion_context::kPosition);
                CodeRotation(key.rotation, previous.rotation);
                CodeMoved(key.scale, previous.scale, scaleFactor_, scaleStep_, motion_context::kScaleSigns,
                          motion_context::kScale);
            }
            previous = key;
        }
    }

private:
    // The first and the last key send their time difference exactly; the others in time steps.
    void CodeTime(KeyFrame& key, float previous, bool exact) {
        const float dt = key.time - previous;
        if (exact) {
            out_.F32(dt);
            key.time = previous + dt;
            return;
        }
        const bool negative = dt < 0.0f;
        const uint32_t m = RoundMagnitude(std::fabs(double(dt)) * kTimeMultiplier);
        out_.Coded8(motion_context::kTimeSign, negative ? 1 : 0);
        out_.Coded(motion_context::kTime, m);
        key.time = Dequantise(previous, m, kTimeStep, negative);
    }

    // Position, rotation and scale - 1 exactly; the key stays as it is.
    void CodeFirstKey(const KeyFrame& key) {
        for (float value : {key.position.x, key.position.y, key.position.z}) out_.F32(value);
        for (float value : {key.rotation.w, key.rotation.x, key.rotation.y, key.rotation.z}) out_.F32(value);
        for (float value : {key.scale.x, key.scale.y, key.scale.z}) out_.F32(value - 1.0f);
    }

    // A vector as signs and step counts of its difference to the one before.
    void CodeMoved(Vector3& value, const Vector3& previous, float factor, float step, uint32_t signContext,
                   uint32_t magnitudeContext) {
        float* components[3] = {&value.x, &value.y, &value.z};
        const float before[3] = {previous.x, previous.y, previous.z};
        float delta[3];
        uint8_t signs = 0;
        for (int k = 0; k < 3; ++k) {
            delta[k] = *components[k] - before[k];
            if (delta[k] < 0.0f) signs |= uint8_t(1u << k);
        }
        out_.Coded8(signContext, signs);
        for (int k = 0; k < 3; ++k) {
            const uint32_t q = Quantise(delta[k], factor);
            out_.Coded(magnitudeContext, q);
            *components[k] = Dequantise(before[k], q, step, signs >> k & 1);
        }
    }

    // The turn from the rotation before: its vector part in steps, w rebuilt from them.
    void CodeRotation(Quaternion& rotation, const Quaternion& previous) {
        Quaternion turn;
        turn.Multiply(previous.Conjugate(), rotation);
        const uint8_t signs = uint8_t((turn.w < 0.0f ? 1 : 0) | (turn.x < 0.0f ? 2 : 0) | (turn.y < 0.0f ? 4 : 0) |
                                      (turn.z < 0.0f ? 8 : 0));
        out_.Coded8(motion_context::kRotationSigns, signs);
        float rebuilt[3];
        const float parts[3] = {turn.x, turn.y, turn.z};
        for (int k = 0; k < 3; ++k) {
            const uint32_t q = Quantise(parts[k], rotationFactor_);
            out_.Coded(motion_context::kRotation, q);
            rebuilt[k] = std::fmin(Dequantise(0.0f, q, rotationStep_, false), 1.0f);
        }
        const double rest = 1.0 - double(rebuilt[0]) * rebuilt[0] - double(rebuilt[1]) * rebuilt[1] -
                            double(rebuilt[2]) * rebuilt[2];
        Quaternion step;
        step.Set(float(std::sqrt(std::fabs(rest))), rebuilt[0], rebuilt[1], rebuilt[2]);
        if (signs & 1) step.w = -step.w;
        if (signs & 2) step.x = -step.x;
        if (signs & 4) step.y = -step.y;
        if (signs & 8) step.z = -step.z;
        rotation.Multiply(previous, step);
    }

    StreamWriter& out_;
    float positionFactor_, positionStep_;
    float rotationFactor_, rotationStep_;
    float scaleFactor_, scaleStep_;
};

// The keys of every track of a motion, as the motion holds them and as the block sends them; the
// motion takes the keys sent only once the whole block is written.
class MotionKeys {
public:
    ResultCode Read(MotionResourceInterface& motion, uint32_t tracks) {
        if (!first_.Allocate(uint64_t(tracks) + 1)) return ResultOutOfMemory;
        uint64_t total = 0;
        for (uint32_t t = 0; t < tracks; ++t) {
            uint32_t count = 0;
            const ResultCode counted = motion.GetKeyFrameCount(t, &count);
            if (Failed(counted)) return counted;
            first_[t] = uint32_t(total);
            total += count;
        }
        if (total > UINT32_MAX) return ResultOutOfMemory;
        first_[tracks] = uint32_t(total);
        if (!sent_.Allocate(total, KeyFrame()) || !held_.Allocate(total)) return ResultOutOfMemory;
        for (uint32_t t = 0; t < tracks; ++t) {
            if (Count(t) == 0) continue;
            const ResultCode read = motion.GetKeyFrames(t, 0, Count(t), Sent(t));
            if (Failed(read)) return read;
        }
        for (uint32_t k = 0; k < total; ++k) held_[k] = sent_[k];
        return ResultOk;
    }

    uint32_t Count(uint32_t t) const { return first_[t + 1] - first_[t]; }
    KeyFrame* Sent(uint32_t t) const { return sent_.Data() + first_[t]; }

    // Puts the keys sent into the motion; when a track cannot take them, every track gets the keys
    // it held back.
    ResultCode Give(MotionResourceInterface& motion) const {
        const uint32_t tracks = first_.Size() - 1;
        for (uint32_t t = 0; t < tracks; ++t) {
            const ResultCode replaced = Replace(motion, t, Sent(t));
            if (Failed(replaced)) {
                for (uint32_t back = 0; back <= t; ++back) Replace(motion, back, held_.Data() + first_[back]);
                return replaced;
            }
        }
        return ResultOk;
    }

private:
    ResultCode Replace(MotionResourceInterface& motion, uint32_t t, const KeyFrame* keys) const {
        const ResultCode cleared = motion.ClearTrack(t);
        if (Failed(cleared) || Count(t) == 0) return cleared;
        return motion.InsertKeyFrames(t, Count(t), keys);
    }

    HostArray<uint32_t> first_;  // per track the index of its first key, then the total
    HostArray<KeyFrame> sent_;
    HostArray<KeyFrame> held_;
};

// Sends track `t` and rebuilds its keys as a reader does.
void WriteTrack(StreamWriter& out, MotionResourceInterface& motion, uint32_t t, MotionKeys& keys,
                const MotionFactors& factors) {
    TextString name;
    const uint32_t count = keys.Count(t);
    out.Keep(motion.GetTrackName(t, &name));
    out.String(name);
    out.U32(count);
    const float positionFactor = PositionFactor(keys.Sent(t), count, factors.positionBase);
    out.F32(1.0f / positionFactor);
    out.F32(1.0f / factors.scale);
    TrackCoder(out, positionFactor, factors).Code(keys.Sent(t), count);
}

}  // namespace

ResultCode CSCXWriterMotion::Initialize(CoreServicesInterface* coreServices) {
    if (!coreServices) return ResultInvalidPointer;
    if (IsInitialized()) {
        Uninitialize();
        return ResultAlreadyInitialized;
    }
    return QueuedBlockWriter::Initialize(coreServices);
}

ResultCode CSCXWriterMotion::AddEntry(ComponentBase* resource, const TextString* name) {
    ResultCode result = CheckEntry(resource, name);
    if (Failed(result)) return result;
    MotionResourceInterface* motion = nullptr;
    result = resource->QueryInterface(&MotionResourceInterface::kIid, reinterpret_cast<void**>(&motion));
    if (Failed(result)) return result;
    const MotionFactors factors = FactorsFor(precisionFactor_);
    uint32_t tracks = 0;
    MotionKeys keys;
    result = motion->GetTrackCount(&tracks);
    if (Succeeded(result)) result = keys.Read(*motion, tracks);
    if (Succeeded(result)) {
        result = EncodeBlock(block_type::MotionBlock, [&](FieldWriter& fields) {
            StreamWriter out(&fields.Stream());
            out.String(*name);
            out.U32(tracks);
            out.F32(kTimeStep);
            out.F32(1.0f / factors.rotation);
            for (uint32_t t = 0; t < tracks && out.Ok(); ++t) WriteTrack(out, *motion, t, keys, factors);
            out.U32(0);
            return out.Result();
        });
    }
    if (Succeeded(result)) result = keys.Give(*motion);
    motion->Release();
    return result;
}

ResultCode CSCXWriterMotion::SetPrecisionFactor(uint32_t value) {
    precisionFactor_ = value > kMaxPrecisionFactor ? kMaxPrecisionFactor : value;
    return ResultOk;
}

ResultCode CSCXWriterMotion::GetPrecisionFactor(uint32_t* out) { return CopyOut(out, precisionFactor_); }

ResultCode CreateWriterMotion(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXWriterMotion>(interfaceId, out);
}

}  // namespace scx
