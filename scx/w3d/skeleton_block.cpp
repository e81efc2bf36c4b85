// The skeleton block: the bones of a skeleton modifier (place in the hierarchy, rest transform,
// flags and the groups the flags announce), then the weight total of every mesh of the model.

#include "scx/animation/skeleton_interfaces.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/field_writer.h"
#include "scx/w3d/modifier_encoder.h"

namespace scx {
namespace {

namespace bone_flag {
inline constexpr uint32_t kAxisEnabled = 0x01;  // X; Y and Z one and two bits up
inline constexpr uint32_t kAxisLimited = 0x08;  // X; Y and Z one and two bits up
inline constexpr uint32_t kLinksDisabled = 0x40;
inline constexpr uint32_t kJointsFixed = 0x80;
}  // namespace bone_flag

void WriteBone(FieldWriter& fields, const AuthorBone& bone) {
    fields.String(bone.name)
        .I32(bone.parent)
        .F32(bone.length)
        .F32(bone.displacement.x)
        .F32(bone.displacement.y)
        .F32(bone.displacement.z)
        .F32(bone.rotation.w)
        .F32(bone.rotation.x)
        .F32(bone.rotation.y)
        .F32(bone.rotation.z)
        .U32(bone.optionFlags);
    if (bone.optionFlags & bone_flag::kLinksDisabled) fields.U32(bone.extraWord).F32(bone.extraValue);
    if (bone.optionFlags & bone_flag::kJointsFixed) fields.Floats(bone.parameters, 8);
    for (uint32_t axis = 0; axis < 3; ++axis) {
        const uint32_t both = (bone_flag::kAxisEnabled | bone_flag::kAxisLimited) << axis;
        if ((bone.optionFlags & both) == both) fields.Floats(bone.ranges[axis], 2);
    }
}

}  // namespace

ResultCode CSCXModifierEncoder::WriteSkeletonBlock(ModifierInterface* modifier) {
    if (!modifier) return ResultInvalidPointer;
    BitStreamInterface* stream = nullptr;
    ResultCode result = CreateComponent(clsid::CSCXBitStream, &stream);
    if (Failed(result)) return result;
    SkeletonDataInterface* data = nullptr;
    SkeletonInterface* skeleton = nullptr;
    result = modifier->QueryInterface(&SkeletonDataInterface::kIid, reinterpret_cast<void**>(&data));
    if (Succeeded(result)) result = data->QueryInterface(&SkeletonInterface::kIid, reinterpret_cast<void**>(&skeleton));
    // The skeleton's per-mesh data follow the model's meshes.
    if (Succeeded(result) && meshGroup_) result = skeleton->UpdateSkin(meshGroup_);
    if (skeleton) skeleton->Release();

    FieldWriter fields(*stream);
    if (Succeeded(result)) fields.Step([&] { return WriteName(stream); });
    uint32_t boneCount = 0;
    for (AuthorBone bone; Succeeded(result) && Succeeded(data->GetBone(boneCount, &bone)); bone = AuthorBone())
        ++boneCount;
    fields.U32(boneCount);
    for (uint32_t i = 0; i < boneCount && Succeeded(result); ++i) {
        AuthorBone bone;
        fields.Step([&] { return data->GetBone(i, &bone); });
        WriteBone(fields, bone);
    }
    for (uint32_t j = 0; j < meshCount_ && Succeeded(result); ++j) {
        uint32_t total = 0;
        fields.Step([&] {
            const ResultCode answer = data->GetMeshWeightTotal(j, &total);
            return answer == ResultOutOfRange ? ResultOk : answer;
        });
        fields.U32(total);
    }
    if (Succeeded(result)) result = fields.Result();
    if (Succeeded(result)) result = stream->AlignToNibble();
    if (Succeeded(result)) result = QueueBlock(stream, block_type::SkeletonBlock, 0);
    if (data) data->Release();
    stream->Release();
    return result;
}

}  // namespace scx
