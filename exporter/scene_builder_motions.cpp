// Motions with their mixers, and the skeleton modifier that plays them on model nodes.

#include "exporter/builder_entries.h"
#include "scx/animation/skeleton_interfaces.h"
#include "scx/foundation/class_ids.h"
#include "scx/scene/mixer_construct.h"
#include "scx/scene/model_node.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/motion_resource.h"

using scx::ResultCode;

namespace {

// Minimum key gap and the position, rotation tolerances of a compressed motion.
constexpr float kMotionMinimumGap = 0.01f;
constexpr float kMotionPositionTolerance = 0.01f;
constexpr float kMotionRotationTolerance = 0.001f;

// Gives the mixer palette's entry of that name a mixer of the motion when it has none.
ResultCode AddMixer(scx::SceneGraphInterface* sceneGraph, const char* name, scx::MotionResourceInterface* motion) {
    // The palette reference obtained here is held until the single release at the end, which is
    // why the steps below chain on the result instead of returning.
    scx::PaletteInterface* mixers = nullptr;
    ResultCode result = sceneGraph->GetPalette(scx::kMixerPalette, &mixers);
    if (scx::Failed(result)) return result;
    uint32_t index = 0;
    // An existing entry is used again, so a second motion of the same name adds no second entry.
    if (scx::Failed(mixers->Find(name, &index))) result = mixers->Add(name, &index);
    scx::ComponentBase* existing = nullptr;
    // An entry can exist without a resource. If it has one, the reference was fetched just to find
    // that out and is given back, and the mixer already there keeps its motion.
    if (scx::Succeeded(result) && scx::Succeeded(mixers->GetResourcePtr(index, &existing))) {
        existing->Release();
    } else if (scx::Succeeded(result)) {
        scx::MixerConstructInterface* mixer = nullptr;
        result = scx::CreateComponent(scx::clsid::CSCXMixerConstruct, &mixer);
        if (scx::Succeeded(result)) result = mixer->Initialize(sceneGraph);
        // The motion is set before the mixer goes into the palette, so the entry never holds a
        // mixer without one.
        if (scx::Succeeded(result)) {
            mixer->SetMotion(motion);
            result = mixers->SetResourcePtr(index, mixer);
        }
        // Drops the local reference whether or not the palette took the mixer.
        scx::ReleaseAndClear(mixer);
    }
    mixers->Release();
    return result;
}

// The first modifier of the model's chain that answers `mode` (with a reference), or null.
scx::ModifierInterface* FirstModifierOfMode(scx::ModelResourceInterface* resource, const scx::ComponentGuid& mode) {
    // Each modifier holds a reference while it is looked at. A match is returned with that
    // reference, so the caller must release it.
    for (scx::ModifierInterface* modifier = resource->GetNextModifier(); modifier;) {
        scx::ComponentBase* face = nullptr;
        if (scx::Succeeded(modifier->QueryInterface(&mode, reinterpret_cast<void**>(&face)))) {
            // The query was just a test for the mode, so its extra reference goes at once.
            face->Release();
            return modifier;
        }
        // The next modifier has to be fetched before this one is released, since the link is read
        // from it.
        scx::ModifierInterface* next = modifier->GetNextModifier();
        modifier->Release();
        modifier = next;
    }
    return nullptr;
}

// A parameter block in the mode of `paramInterface` on the model node of that name, attached to
// the first skeleton modifier of that mode in its model's chain, playing the motion in a loop.
ResultCode AttachMotion(scx::PaletteInterface* nodePalette, scx::PaletteInterface* modelPalette,
                        scx::SceneGraphInterface* sceneGraph, const char* nodeName,
                        scx::MotionResourceInterface* motion, const scx::ComponentGuid& paramInterface,
                        const scx::ComponentGuid& modifierInterface) {
    if (!nodeName || !motion) return scx::ResultInvalidPointer;
    uint32_t index = 0;
    // The node must already be in the palette under exactly this name, otherwise the lookup's
    // failure is returned.
    ResultCode result = nodePalette->Find(nodeName, &index);
    if (scx::Failed(result)) return result;
    scx::ModelNodeInterface* model = nullptr;
    result = nodePalette->GetResourcePtr(index, &scx::ModelNodeInterface::kIid, reinterpret_cast<void**>(&model));
    if (scx::Failed(result)) return result;
    // Starts at -1, which the test below treats as no resource.
    int32_t resourceIndex = -1;
    scx::ModelResourceInterface* resource = nullptr;
    result = model->GetResourceIndex(&resourceIndex);
    // A negative index gives ResultCannotFind. An index such as 2 is looked up in the model
    // palette, which yields the model resource and a reference to release.
    if (scx::Succeeded(result))
        result = resourceIndex < 0 ? scx::ResultCannotFind
                                   : modelPalette->GetResourcePtr(uint32_t(resourceIndex),
                                                                  &scx::ModelResourceInterface::kIid,
                                                                  reinterpret_cast<void**>(&resource));
    scx::ModifierInterface* modifier = resource ? FirstModifierOfMode(resource, modifierInterface) : nullptr;
    // A model without a modifier of the wanted mode cannot play anything, so a missing modifier
    // becomes a failure. AddSkeletonModifier has to have run on the resource first.
    if (scx::Succeeded(result) && !modifier) result = scx::ResultCannotFind;
    scx::SkeletonParamInterface* block = nullptr;
    // Both modes are used through a SkeletonParamInterface pointer, even when the id asked for is
    // the key-frame one.
    if (scx::Succeeded(result))
        result = scx::CreateComponentFromRegistry(&scx::clsid::CSCXSkeletonModifierParam, &paramInterface,
                                                  reinterpret_cast<void**>(&block));
    if (scx::Succeeded(result)) result = block->Initialize(sceneGraph);
    if (scx::Succeeded(result)) {
        // The block learns its node and its modifier before Play is called on it.
        block->SetNode(model);
        result = block->AttachModifier(modifier);
    }
    if (scx::Succeeded(result)) {
        // Play takes this by address, and 1 asks for looping. The text passed is the node's name,
        // while mixers are entered under their motion's name, so node and motion are expected to
        // share one.
        const int32_t loop = 1;
        result = block->Play(scx::SharedText(nodeName), nullptr, nullptr, nullptr, nullptr, &loop, nullptr, false,
                             false);
    }
    // The block joins the model's parameter chain last, so a block that failed to start is never
    // appended.
    if (scx::Succeeded(result)) result = model->AppendParameter(block);
    // All paths after the model was found meet here, and pointers that were never filled are still
    // null.
    scx::ReleaseAndClear(block);
    scx::ReleaseAndClear(modifier);
    scx::ReleaseAndClear(resource);
    model->Release();
    return result;
}

}  // namespace

// The name is used as given, without the unique handling of the other builders. All three pointers
// are required, and both outputs read 0 and null after a failed creation.
ResultCode ExportSceneContext::CreateMotion(const char* name, uint32_t* outIndex,
                                            scx::MotionResourceInterface** outMotion, bool reuse) {
    if (!name || !outIndex || !outMotion) return scx::ResultInvalidPointer;
    *outIndex = 0;
    *outMotion = nullptr;
    uint32_t index = 0;
    // With reuse set, a known name returns the motion already there. If that entry's motion cannot
    // be fetched, the failure is returned and no new motion is made.
    if (reuse && scx::Succeeded(motionPalette_->Find(name, &index))) {
        const ResultCode found = motionPalette_->GetResourcePtr(index, &scx::MotionResourceInterface::kIid,
                                                                reinterpret_cast<void**>(outMotion));
        if (scx::Succeeded(found)) *outIndex = index;
        return found;
    }
    scx::MotionResourceInterface* motion = nullptr;
    ResultCode result = CreateEntry(scx::clsid::CSCXMotionResource, sceneGraph_, motionPalette_, name, &motion,
                                    &index);
    // A motion needs a mixer of the same name before it can be played by name, so a motion whose
    // mixer fails is reported as failed.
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

// Appends one modifier on each call without looking for an earlier one. FirstModifierOfMode finds
// the first match, so a second call adds a modifier that AttachMotion does not reach.
ResultCode ExportSceneContext::AddSkeletonModifier(scx::ModelResourceInterface* resource) {
    if (!resource) return scx::ResultInvalidPointer;
    // The key-frame face is the modifier's main table.
    scx::ModifierInterface* modifier = nullptr;
    ResultCode result = scx::CreateComponentFromRegistry(&scx::clsid::CSCXSkeletonModifier, &scx::kKeyFrameInterfaceId,
                                                         reinterpret_cast<void**>(&modifier));
    if (scx::Failed(result)) return result;
    result = modifier->Initialize(sceneGraph_);
    if (scx::Succeeded(result)) result = resource->AppendModifier(modifier);
    // The local reference goes in either case, whether the append succeeded or not.
    modifier->Release();
    return result;
}

// Differs from AttachKeyFrameMotion in the pair of interface ids alone: one selects the parameter
// block's mode, the other the modifier to look for.
ResultCode ExportSceneContext::AttachSkeletonMotion(const char* nodeName, scx::MotionResourceInterface* motion) {
    return AttachMotion(nodePalette_, modelPalette_, sceneGraph_, nodeName, motion, scx::SkeletonParamInterface::kIid,
                        scx::SkeletonInterface::kIid);
}

ResultCode ExportSceneContext::AttachKeyFrameMotion(const char* nodeName, scx::MotionResourceInterface* motion) {
    return AttachMotion(nodePalette_, modelPalette_, sceneGraph_, nodeName, motion, scx::kKeyFrameParamInterfaceId,
                        scx::kKeyFrameInterfaceId);
}
