/*
 * Turns a parameter block into the output block of its kind by asking the resource for one
 * interface after another: multiresolution, the two skeleton ids, then physics. The first that
 * answers picks the block type and the function that lays out the fields, and its reference is
 * released once the encoding has returned. A refusal moves the search on, while another failure of
 * a query ends it.
 */
#include "scx/w3d/modifier_param_writer.h"

#include "scx/animation/skeleton_interfaces.h"
#include "scx/animation/skeleton_mixer.h"
#include "scx/scene/param_block_interfaces.h"
#include "scx/w3d/block_types.h"

namespace scx {
namespace {

namespace skeleton_param_flag {
inline constexpr uint8_t kPlaying = 1;
inline constexpr uint8_t kRootLock = 2;
inline constexpr uint8_t kKeyFrameMode = 4;
inline constexpr uint8_t kAutoBlend = 8;
}  // namespace skeleton_param_flag

namespace play_entry_flag {
inline constexpr uint8_t kLooping = 1;
inline constexpr uint8_t kMatchPhase = 2;
}  // namespace play_entry_flag

ResultCode WritePRMParam(FieldWriter& fields, PRMParamInterface& param, const TextString& name) {
    uint32_t mode = 0;
    float bias = 0.0f, fraction = 0.0f;
    // Each getter runs before the field call behind it reads the variable, since C++17 evaluates
    // the object of a chained call before its arguments. In another order the fields would carry
    // the initial zeros.
    return fields.String(name)
        .Step([&] { return param.GetResolutionMode(&mode); })
        .U32(mode)
        .Step([&] { return param.GetResolutionBias(&bias); })
        .F32(bias)
        .Step([&] { return param.GetResolutionFraction(&fraction); })
        .F32(fraction)
        .Result();
}

// The play list goes from the last entry down to the current one, entry 0.
ResultCode WriteSkeletonParam(FieldWriter& fields, SkeletonParamInterface& param, const TextString& name) {
    const ParamProperties& properties = *param.Properties();
    // Playing with automatic blending gives 1 | 8 = 9. The key frame bit comes from the interface
    // itself, the other three from its properties.
    uint8_t flags = 0;
    if (properties.playing) flags |= skeleton_param_flag::kPlaying;
    if (properties.rootLock) flags |= skeleton_param_flag::kRootLock;
    if (param.IsKeyFrameMode()) flags |= skeleton_param_flag::kKeyFrameMode;
    if (properties.autoBlend) flags |= skeleton_param_flag::kAutoBlend;
    const uint32_t count = param.GetPlayCount();
    fields.String(name).U8(flags).F32(properties.playRate).U32(count);
    // The test reads i before lowering it, so a count of 3 visits 2, 1, 0 and a count of 0 visits
    // nothing.
    for (uint32_t i = count; i-- > 0;) {
        MixerInterface* entry = param.PeekPlayEntry(i);
        // The count is already written, so an absent entry fails the block; skipping it would
        // leave fewer entries than announced.
        if (!entry) return ResultNotInitialized;
        SharedText motion;
        fields.Step([&] { return entry->GetName(&motion); });
        const PlayProperties& play = *entry->Properties();
        uint8_t entryFlags = 0;
        if (play.looping) entryFlags |= play_entry_flag::kLooping;
        if (play.matchPhase) entryFlags |= play_entry_flag::kMatchPhase;
        fields.String(TextString(motion)).U8(entryFlags).F32(play.timeOffset).F32(play.rate);
    }
    return fields.F32(properties.blendTime)
        .U32(properties.lockTranslation)
        .U32(properties.rootMotionMask)
        .Result();
}

// Flag bits 0 to 3 come from the first, second, fourth and third flag word.
ResultCode WritePhysicsParam(FieldWriter& fields, PhysicsParamInterface& param, const TextString& name) {
    // Bit 2 reads word 3 and bit 3 reads word 2: with words 0 and 3 equal to 1 and the others 0,
    // the flags are 1 | 4 = 5.
    static constexpr uint32_t kWordOfBit[4] = {0, 1, 3, 2};
    uint32_t flags = 0;
    for (uint32_t bit = 0; bit < 4; ++bit) {
        uint32_t word = 0;
        fields.Step([&] { return param.GetFlagWord(kWordOfBit[bit], &word); });
        // Exactly 1 sets the bit; a word of 2 leaves it clear.
        if (word == 1) flags |= 1u << bit;
    }
    uint32_t value = 0;
    Matrix4 matrix;
    return fields.String(name)
        .U32(flags)
        .Step([&] { return param.GetValue(&value); })
        .U32(value)
        .Step([&] { return param.GetMatrix(&matrix); })
        .Matrix(matrix)
        .Result();
}

// Queries `resource` for `Interface`: 1 when answered (out set), 0 when refused with
// ResultUnsupported, -1 for any other failure.
template <typename Interface>
int Ask(ComponentBase* resource, const ComponentGuid& id, Interface** out) {
    const ResultCode result = resource->QueryInterface(&id, reinterpret_cast<void**>(out));
    // A success that leaves the pointer null counts as -1. With 1 the caller holds a reference it
    // must release.
    if (Succeeded(result) && *out) return 1;
    return result == ResultUnsupported ? 0 : -1;
}

}  // namespace

ResultCode CSCXWriterModifierParam::Initialize(CoreServicesInterface* coreServices) {
    // Checked before the reset, so a null argument keeps the blocks queued so far.
    if (!coreServices) return ResultInvalidPointer;
    Uninitialize();
    return QueuedBlockWriter::Initialize(coreServices);
}

ResultCode CSCXWriterModifierParam::AddEntry(ComponentBase* resource, const TextString* name) {
    if (Failed(CheckEntry(resource, name))) return ResultUnsupported;
    // Once a kind has answered, ResultUnsupported from its encoding becomes ResultOk; other
    // results pass unchanged.
    const auto encoded = [](ResultCode result) { return result == ResultUnsupported ? ResultOk : result; };
    const TextString& text = *name;

    PRMParamInterface* prm = nullptr;
    int answered = Ask(resource, PRMParamInterface::kIid, &prm);
    if (answered > 0) {
        const ResultCode result = EncodeBlock(block_type::PRMParamBlock,
                                              [&](FieldWriter& fields) { return WritePRMParam(fields, *prm, text); });
        prm->Release();
        return encoded(result);
    }
    // A skeleton parameter block answers the id of its mode only.
    for (const ComponentGuid* id : {&kKeyFrameParamInterfaceId, &SkeletonParamInterface::kIid}) {
        // A negative answer, from the multiresolution query or the first skeleton id, also keeps
        // the physics query below from running.
        if (answered < 0) break;
        SkeletonParamInterface* skeleton = nullptr;
        answered = Ask(resource, *id, &skeleton);
        if (answered > 0) {
            const ResultCode result = EncodeBlock(block_type::SkeletonParamBlock, [&](FieldWriter& fields) {
                return WriteSkeletonParam(fields, *skeleton, text);
            });
            skeleton->Release();
            return encoded(result);
        }
    }
    PhysicsParamInterface* physics = nullptr;
    if (answered == 0 && Ask(resource, PhysicsParamInterface::kIid, &physics) > 0) {
        const ResultCode result = EncodeBlock(block_type::PhysicsParamBlock, [&](FieldWriter& fields) {
            return WritePhysicsParam(fields, *physics, text);
        });
        physics->Release();
        return encoded(result);
    }
    return ResultUnsupported;
}

ResultCode CreateWriterModifierParam(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXWriterModifierParam>(interfaceId, out);
}

}  // namespace scx
