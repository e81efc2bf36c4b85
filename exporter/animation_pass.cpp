// The animation pass: the samples of every animated export node become a key-framed motion relative
// to the node's first frame, played on the node's model through a key-frame skeleton modifier.

#include <cmath>
#include <cstdio>

#include "exporter/bone_set.h"
#include "exporter/document_conversion.h"
#include "exporter/host_slots.h"
#include "scx/animation/skeleton_interfaces.h"
#include "scx/animation/skinning_channels.h"
#include "scx/foundation/memory.h"
#include "scx/scene/model_node.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/motion_resource.h"
#include "scx/scene/palette.h"

using scx::ResultCode;

namespace {

// A palette name is read into 512 bytes.
constexpr uint32_t kNameSize = 512;

scx::Vector3 Divided(const halvex::Vector3Value& axis, float length) {
    if (length == 0.0f) return scx::Vector3(0.0f, 0.0f, 0.0f);
    return scx::Vector3(axis.x / length, axis.y / length, axis.z / length);
}

float Length(const halvex::Vector3Value& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

scx::KeyFrame KeyFrameFromMatrix(const hvx::Matrix3x4& m, float time) {
    scx::KeyFrame key;
    key.time = time;
    key.position = scx::Vector3(m.offset.x, m.offset.y, m.offset.z);
    key.scale = scx::Vector3(Length(m.xAxis), Length(m.yAxis), Length(m.zAxis));
    scx::Matrix4 rotation;
    const scx::Vector3 x = Divided(m.xAxis, key.scale.x), y = Divided(m.yAxis, key.scale.y),
                       z = Divided(m.zAxis, key.scale.z);
    rotation.xAxis = scx::Vector4(x.x, x.y, x.z, 0.0f);
    rotation.yAxis = scx::Vector4(y.x, y.y, y.z, 0.0f);
    rotation.zAxis = scx::Vector4(z.x, z.y, z.z, 0.0f);
    key.rotation.FromMatrix(rotation);
    return key;
}

namespace {

// A motion is played by the node's name; a name that is a skinning command with a count out of
// range is not run, and told.
ResultCode Played(const ConversionContext& context, const char* name, ResultCode result) {
    if (result != scx::kResultCommandRefused) return result;
    if (context.placeholders) {
        char what[160];
        std::snprintf(what, sizeof what,
                      "its name is a skinning command that asks for more than %d link bones a bone or %d solver "
                      "passes a frame: it is not run",
                      scx::integer_channel::kMostLinkBones, scx::integer_channel::kMostSolverPasses);
        context.placeholders->AddLoss(name, what);
    }
    return scx::ResultOk;
}

// A bone whose track cannot be made keeps no motion; the motion's other bones go on.
void TellTrackLeftOut(const ConversionContext& context, const char* object, const char* bone, ResultCode failure) {
    if (!context.placeholders) return;
    char what[kNameSize + 128];
    std::snprintf(what, sizeof what, "the motion of its bone \"%s\" is left out: %s", bone, ResultText(failure));
    context.placeholders->AddLoss(object, what);
}

// The node's motion: one track of its samples relative to its first one, bound to its model.
ResultCode MakeNodeMotion(ConversionContext& context, const ExportNode& node, const char* name) {
    ExportSceneContext& scene = *context.scene;
    uint32_t motionIndex = 0;
    scx::MotionResourceInterface* motion = nullptr;
    ResultCode result = scene.CreateMotion(name, &motionIndex, &motion, false);
    if (scx::Failed(result)) return result;
    const scx::TextString trackName(name);
    uint32_t track = 0;
    result = motion->AddTrack(&trackName, &track);
    auto* keys = scx::Succeeded(result)
                     ? static_cast<scx::KeyFrame*>(scx::MemAlloc(uint32_t(sizeof(scx::KeyFrame)) * uint32_t(node.keyCount)))
                     : nullptr;
    if (scx::Succeeded(result) && !keys) result = scx::ResultOutOfMemory;
    if (scx::Succeeded(result)) {
        hvx::Matrix3x4 reference;
        hvx::Matrix3x4::Inverse(&reference, node.keys[0].matrix);
        for (int32_t i = 0; i < node.keyCount; ++i) {
            hvx::Matrix3x4 relative;
            hvx::Matrix3x4::Multiply(&relative, reference, node.keys[i].matrix);
            keys[i] = KeyFrameFromMatrix(relative, node.keys[i].time);
        }
        result = motion->InsertKeyFrames(track, uint32_t(node.keyCount), keys);
        if (scx::Succeeded(result)) result = scene.CompressMotion(motion);
        scx::MemFree(keys);
    }
    if (scx::Succeeded(result)) result = Played(context, name, BindNodeMotion(scene, node.nodeIndex, name, motion));
    motion->Release();
    return result;
}

// The motion of a skinned object's bones, one track a record, joining the node's own motion when
// it has one: each bone's samples as keys of its SCX bone, or its rest key alone.
ResultCode MakeBoneMotions(ConversionContext& context, ExportNode& node, const char* name) {
    ExportSceneContext& scene = *context.scene;
    const BoneSet& bones = *node.boneSet;
    uint32_t motionIndex = 0;
    scx::MotionResourceInterface* motion = nullptr;
    ResultCode result = scene.CreateMotion(name, &motionIndex, &motion, true);
    if (scx::Failed(result)) return result;
    for (uint32_t b = 0; b < bones.Count() && scx::Succeeded(result); ++b) {
        const BoneRecord& record = bones.Record(b);
        char trackName[kNameSize] = {};
        record.name.ToChars(trackName, kNameSize - 1, 0);
        const scx::TextString text(trackName);
        uint32_t track = 0;
        if (const ResultCode added = motion->AddTrack(&text, &track); scx::Failed(added)) {
            TellTrackLeftOut(context, name, trackName, added);
            continue;
        }
        scx::KeyFrame rest;
        rest.position = record.restPosition;
        rest.rotation = record.restRotation;
        const ExportNode* sampled = record.hostObject ? node.FindByHostObject(record.hostObject) : nullptr;
        if (!sampled || sampled->keyCount <= 0) {
            result = motion->InsertKeyFrames(track, 1, &rest);
            continue;
        }
        auto* keys = static_cast<scx::KeyFrame*>(
            scx::MemAlloc(uint32_t(sizeof(scx::KeyFrame)) * uint32_t(sampled->keyCount)));
        if (!keys) {
            result = scx::ResultOutOfMemory;
            break;
        }
        for (int32_t i = 0; i < sampled->keyCount; ++i)
            keys[i] = KeyFrameFromMatrix(bones.KeyMatrix(b, sampled->keys[i].matrix), sampled->keys[i].time);
        result = motion->InsertKeyFrames(track, uint32_t(sampled->keyCount), keys);
        scx::MemFree(keys);
    }
    if (scx::Succeeded(result)) result = scene.CompressMotion(motion);
    // A model written as a placeholder (already told) has no skeleton to play the motion on.
    if (scx::Succeeded(result)) result = Played(context, name, scene.AttachSkeletonMotion(name, motion));
    if (result == scx::ResultCannotFind) result = scx::ResultOk;
    motion->Release();
    return result;
}

}  // namespace

ResultCode BindNodeMotion(ExportSceneContext& scene, uint32_t nodeIndex, const char* name,
                          scx::MotionResourceInterface* motion) {
    scx::ModelNodeInterface* model = nullptr;
    if (scx::Failed(scene.GetNodePalette()->GetResourcePtr(nodeIndex, &scx::ModelNodeInterface::kIid,
                                                           reinterpret_cast<void**>(&model))))
        return scx::ResultOk;  // not a model: the motion stays unbound
    int32_t resourceIndex = -1;
    scx::ModelResourceInterface* resource = nullptr;
    ResultCode result = model->GetResourceIndex(&resourceIndex);
    if (scx::Succeeded(result) && resourceIndex >= 0)
        result = scene.GetModelPalette()->GetResourcePtr(uint32_t(resourceIndex), &scx::ModelResourceInterface::kIid,
                                                         reinterpret_cast<void**>(&resource));
    model->Release();
    if (!resource) return scx::ResultOk;  // a model without resource has nothing to move
    result = scene.AddSkeletonModifier(resource);
    resource->Release();
    return scx::Succeeded(result) ? scene.AttachKeyFrameMotion(name, motion) : result;
}

ResultCode RunAnimationPass(ConversionContext& context, ExportNode* first) {
    ResultCode result = scx::ResultOk;
    const ExportNode* level = first ? first->parent : nullptr;
    for (ExportNode* node = first; node && scx::Succeeded(result); node = NextInWalk(node, level)) {
        char name[kNameSize] = {};
        uint32_t size = kNameSize - 1;
        result = context.scene->GetNodePalette()->GetName(node->nodeIndex, &size, name);
        if (scx::Failed(result)) return result;
        if (node->keyCount > 0 && ElementType(node->hostObject) != halvex::kTypeBone)
            result = MakeNodeMotion(context, *node, name);
        if (scx::Succeeded(result) && node->boneSet) result = MakeBoneMotions(context, *node, name);
    }
    return result;
}
