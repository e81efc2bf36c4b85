/*
 * Takes a borrowed array of models through one simulation step; SetModels must have supplied the
 * array before Step runs. Step gets the pair list that the receiver keeps, sets full resolution,
 * captures the world matrices as end transforms, lets DetectPairs fill the list, reports the
 * contacts and only then commits. The list outlives the step, so it is emptied both after a failed
 * detection and after reporting. The start transforms written by the commit are where the next
 * detection begins.
 */
#include "scx/scene/model_group.h"

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/model_group_models.h"
#include "scx/scene/model_pair_list.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/palette.h"

namespace scx {
namespace {

constexpr uint32_t kFirstPairCapacity = 100;

void EmptyPairs(ModelPairListInterface& list) {
    for (uint32_t i = 0, capacity = list.GetCapacity(); i < capacity; ++i) list.RemovePair(i);
}

}  // namespace

void* CSCXModelGroup::ExtraFace(const ComponentGuid& id) {
    return ComponentGuid::Equals(id, kAlternateIid) ? static_cast<ModelGroupInterface*>(this) : nullptr;
}

uint32_t CSCXModelGroup::CountEnabled() {
    uint32_t enabled = 0;
    for (uint32_t i = 0; i < modelCount_; ++i) {
        ProximityParameters* parameters = ParametersOf(ModelAt(models_, i));
        if (parameters && parameters->IsEnabled()) ++enabled;
    }
    return enabled;
}

ResultCode CSCXModelGroup::SetModels(NodeInterface* const* models, uint32_t count) {
    // Both values are stored before the checks, so a null array or a zero count replaces the
    // earlier models, and a later Step answers ResultNotInitialized.
    models_ = models;
    modelCount_ = count;
    if (!models) return ResultInvalidPointer;
    return count == 0 ? ResultNotDefined : ResultOk;
}

ResultCode CSCXModelGroup::CaptureTransforms() {
    // Counts down without the unsigned index wrapping: three models are visited as 2, 1, 0. The
    // first failure ends the loop, with the models visited before it already captured.
    for (uint32_t i = modelCount_; i-- > 0;) {
        ModelNodeInterface* model = ModelAt(models_, i);
        ProximityParameters* parameters = ParametersOf(model);
        if (!parameters) return ResultNotInitialized;
        Matrix4 world;
        model->GetWorldMatrix(&world);
        if (const ResultCode set = parameters->SetEndTransform(&world); Failed(set)) return set;
    }
    return ResultOk;
}

ResultCode CSCXModelGroup::CommitTransforms() {
    for (uint32_t i = modelCount_; i-- > 0;) {
        ModelNodeInterface* model = ModelAt(models_, i);
        ProximityParameters* parameters = ParametersOf(model);
        if (!parameters) return ResultNotInitialized;
        NodeInterface* parent = nullptr;
        model->GetParent(&parent);
        if (parent) {
            Matrix4 end, parentWorld;
            parameters->GetEndTransform(&end);
            parameters->SetStartTransform(&end);
            parent->GetWorldMatrix(&parentWorld);
            // Undoes the parent's world matrix so that parent and local together give the end
            // transform: with pure translations, a parent at x = 10 and an end at x = 12 leave a
            // local x of 2.
            const Matrix4 local = parentWorld.InvertAffine().MultiplyAffine(end);
            if (const ResultCode set = model->SetLocalMatrix(&local); Failed(set)) return set;
        }
        // Detection skips unprepared models, so a new one takes part from the step after its first
        // commit. The flag is set only once Prepare has succeeded; after a failure the next commit
        // tries again.
        if (!parameters->IsPrepared()) {
            const ResultCode prepared = parameters->Prepare();
            if (Failed(prepared)) return prepared;
            parameters->SetPrepared(1);
        }
    }
    return ResultOk;
}

ResultCode CSCXModelGroup::ReceiverPairList(ProximityReceiver& receiver, ModelPairListInterface** out) {
    ComponentBase* kept = nullptr;
    receiver.GetPairList(&kept);
    if (kept) {
        *out = static_cast<ModelPairListInterface*>(kept);
        return ResultOk;
    }
    ModelPairListInterface* list = nullptr;
    ResultCode result =
        CreateComponentFromRegistry(&clsid::CSCXModelPairList, &ModelPairListInterface::kIid, reinterpret_cast<void**>(&list));
    if (Failed(result)) return result;
    if (result = list->Initialize(kFirstPairCapacity); Failed(result)) {
        list->Release();
        return result;
    }
    receiver.SetPairList(list);  // the receiver owns it from now on
    *out = list;
    return ResultOk;
}

ResultCode CSCXModelGroup::UseFullResolution() {
    SceneGraphInterface* sceneGraph = nullptr;
    // Needs at least one model, which Step has checked. The first model's scene graph supplies the
    // palette in which the indices of all the models are looked up.
    if (Failed(ModelAt(models_, 0)->GetSceneGraph(&sceneGraph))) return ResultNotInitialized;
    PaletteInterface* palette = nullptr;
    const ResultCode found = sceneGraph->GetPalette(kModelPalette, &palette);
    sceneGraph->Release();
    if (Failed(found)) return ResultNotInitialized;
    ResultCode result = ResultOk;
    for (uint32_t i = 0; i < modelCount_ && Succeeded(result); ++i) {
        int32_t index = -1;
        ModelResourceInterface* resource = nullptr;
        if (Failed(ModelAt(models_, i)->GetResourceIndex(&index)) || index < 0 ||
            Failed(palette->GetResourcePtr(uint32_t(index), &ModelResourceInterface::kIid,
                                           reinterpret_cast<void**>(&resource)))) {
            // A model without a usable resource is passed over and leaves the result unchanged;
            // only a failing SetResolutionFraction ends the loop.
            continue;
        }
        result = resource->SetResolutionFraction(1.0f);
        resource->Release();
    }
    palette->Release();
    return result;
}

ResultCode CSCXModelGroup::ReportPairs(ModelPairListInterface& list, ProximityReceiver& receiver) {
    ResultCode result = ResultOk;
    const uint32_t count = list.SortByTime();
    for (uint32_t i = 0; i < count; ++i) {
        ModelPairInterface* pair = nullptr;
        list.GetPair(i, &pair);
        // A pair whose contact time cannot be read is removed without a report, and this does not
        // count as a failure.
        int32_t time = 0;
        if (Succeeded(result) && pair && Succeeded(pair->GetContactTime(&time)))
            result = receiver.ReportContact(static_cast<uint32_t>(time), pair);
        list.RemovePair(i);
    }
    EmptyPairs(list);
    return result;
}

ResultCode CSCXModelGroup::Step(const ProximityStep* step) {
    if (!step || !step->receiver) return ResultInvalidPointer;
    if (!models_ || modelCount_ == 0) return ResultNotInitialized;
    ProximityReceiver& receiver = *step->receiver;
    ModelPairListInterface* list = nullptr;
    ResultCode result = ReceiverPairList(receiver, &list);
    if (Succeeded(result)) result = UseFullResolution();
    if (Succeeded(result)) result = CaptureTransforms();
    if (Failed(result)) return result;
    const float start = float(step->startTime);
    const float end = float(step->endTime);
    if (modelCount_ > 1) {
        if (result = DetectPairs(list, start, end); Failed(result)) {
            EmptyPairs(*list);
            return result;
        }
    }
    // Reporting comes before the commit: if the receiver fails, the start transforms and local
    // matrices stay as they were.
    if (result = ReportPairs(*list, receiver); Failed(result)) return result;
    if (result = CommitTransforms(); Failed(result)) return result;
    // The closing report carries no pair and is sent at the end time even when no contact was
    // found.
    return receiver.ReportContact(step->endTime, nullptr);
}

ResultCode CreateModelGroup(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXModelGroup>(interfaceId, out);
}

}  // namespace scx
