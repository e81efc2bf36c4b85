// Motions with their mixers, and the skeleton modifier that plays them on model nodes.

#include "exporter/builder_entries.h"
#include "scx/foundation/class_ids.h"
#include "scx/scene/mixer_construct.h"
#include "scx/scene/model_node.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/motion_resource.h"

using scx::ResultCode;

namespace {

// Interfaces of the skeleton modifier and its parameter block that fix their mode.
constexpr scx::ComponentGuid kKeyFrameInterface = scx::MakeGuid("AA1C4BBE-FC7C-4E4E-9F5E-131938D2595A");
constexpr scx::ComponentGuid kSkeletonParamInterface = scx::MakeGuid("21E7EB2F-BF99-40DB-9916-695A2901D841");
constexpr scx::ComponentGuid kKeyFrameParamInterface = scx::MakeGuid("9118789D-7BD3-42BA-85C6-6B354461964D");

// Minimum key gap and the position, rotation tolerances of a compressed motion.
constexpr float kMotionMinimumGap = 0.01f;
constexpr float kMotionPositionTolerance = 0.01f;
constexpr float kMotionRotationTolerance = 0.001f;

// Gives the mixer palette's entry of that name a mixer of the motion when it has none.
ResultCode AddMixer(scx::SceneGraphInterface* sceneGraph, const char* name, scx::MotionResourceInterface* motion) {
    scx::PaletteInterface* mixers = nullptr;
    ResultCode result = sceneGraph->GetPalette(scx::kMixerPalette, &mixers);
    if (scx::Failed(result)) return result;
    uint32_t index = 0;
    if (scx::Failed(mixers->Find(name, &index))) result = mixers->Add(name, &index);
    scx::ComponentBase* existing = nullptr;
    if (scx::Succeeded(result) && scx::Succeeded(mixers->GetResourcePtr(index, &existing))) {
        existing->Release();
    } else if (scx::Succeeded(result)) {
        scx::MixerConstructInterface* mixer = nullptr;
        result = scx::CreateComponent(scx::clsid::CSCXMixerConstruct, &mixer);
        if (scx::Succeeded(result)) result = mixer->Initialize(sceneGraph);
        if (scx::Succeeded(result)) {
            mixer->SetMotion(motion);
            result = mixers->SetResourcePtr(index, mixer);
        }
        scx::ReleaseAndClear(mixer);
    }
    mixers->Release();
    return result;
}

// A parameter block in the mode of `paramInterface` for the model node of that name. Binding it to
// the model's skeleton modifier and playing the motion take the block's own operations, which only
// a skeleton library that provides the block offers; without one the registry answers
// ResultUnsupported.
ResultCode AttachMotion(scx::PaletteInterface* nodePalette, scx::SceneGraphInterface* sceneGraph,
                        const char* nodeName, scx::MotionResourceInterface* motion,
                        const scx::ComponentGuid& paramInterface) {
    if (!nodeName || !motion) return scx::ResultInvalidPointer;
    uint32_t index = 0;
    ResultCode result = nodePalette->Find(nodeName, &index);
    if (scx::Failed(result)) return result;
    scx::ModelNodeInterface* model = nullptr;
    result = nodePalette->GetResourcePtr(index, &scx::ModelNodeInterface::kIid, reinterpret_cast<void**>(&model));
    if (scx::Failed(result)) return result;
    scx::ModifierParamInterface* parameter = nullptr;
    result = scx::CreateComponentFromRegistry(&scx::clsid::CSCXSkeletonModifierParam, &paramInterface,
                                              reinterpret_cast<void**>(&parameter));
    if (scx::Succeeded(result)) result = parameter->Initialize(sceneGraph);
    if (scx::Succeeded(result)) result = scx::ResultUnsupported;
    scx::ReleaseAndClear(parameter);
    model->Release();
    return result;
}

}  // namespace

ResultCode ExportSceneContext::CreateMotion(const char* name, uint32_t* outIndex,
                                            scx::MotionResourceInterface** outMotion, bool reuse) {
    if (!name || !outIndex || !outMotion) return scx::ResultInvalidPointer;
    *outIndex = 0;
    *outMotion = nullptr;
    uint32_t index = 0;
    if (reuse && scx::Succeeded(motionPalette_->Find(name, &index))) {
        const ResultCode found = motionPalette_->GetResourcePtr(index, &scx::MotionResourceInterface::kIid,
                                                                reinterpret_cast<void**>(outMotion));
        if (scx::Succeeded(found)) *outIndex = index;
        return found;
    }
    scx::MotionResourceInterface* motion = nullptr;
    ResultCode result = CreateEntry(scx::clsid::CSCXMotionResource, sceneGraph_, motionPalette_, name, &motion,
                                    &index);
    if (scx::Succeeded(result)) result = AddMixer(sceneGraph_, name, motion);
    if (scx::Failed(result)) {
        scx::ReleaseAndClear(motion);
        return result;
    }
    *outIndex = index;
    *outMotion = motion;
    return result;
}

ResultCode ExportSceneContext::CompressMotion(scx::MotionResourceInterface* motion) {
    if (!motion) return scx::ResultInvalidPointer;
    return motion->FilterAndCompress(kMotionMinimumGap, kMotionPositionTolerance, kMotionRotationTolerance);
}

ResultCode ExportSceneContext::AddSkeletonModifier(scx::ModelResourceInterface* resource) {
    if (!resource) return scx::ResultInvalidPointer;
    // The key-frame face is the modifier's main table.
    scx::ModifierInterface* modifier = nullptr;
    ResultCode result = scx::CreateComponentFromRegistry(&scx::clsid::CSCXSkeletonModifier, &kKeyFrameInterface,
                                                         reinterpret_cast<void**>(&modifier));
    if (scx::Failed(result)) return result;
    result = modifier->Initialize(sceneGraph_);
    if (scx::Succeeded(result)) result = resource->AppendModifier(modifier);
    modifier->Release();
    return result;
}

ResultCode ExportSceneContext::AttachSkeletonMotion(const char* nodeName, scx::MotionResourceInterface* motion) {
    return AttachMotion(nodePalette_, sceneGraph_, nodeName, motion, kSkeletonParamInterface);
}

ResultCode ExportSceneContext::AttachKeyFrameMotion(const char* nodeName, scx::MotionResourceInterface* motion) {
    return AttachMotion(nodePalette_, sceneGraph_, nodeName, motion, kKeyFrameParamInterface);
}
