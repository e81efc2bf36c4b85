#include "scx/foundation/proximity_receiver.h"

#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/scheduler.h"
#include "scx/scene/model_group.h"
#include "scx/scene/model_group_models.h"
#include "scx/scene/model_pair.h"
#include "scx/scene/palette_item.h"

namespace scx {

ResultCode SchedulerProximityReceiver::AddObject(ComponentBase* object) {
    if (!object) return ResultInvalidPointer;
    for (const ObjectEntry* entry = objects_; entry; entry = entry->next)
        if (entry->object == object) return ResultObjectListMismatch;
    ObjectEntry* entry = new ObjectEntry{{}, object, objects_};
    if (!entry) return ResultOutOfMemory;
    object->AddRef();
    objects_ = entry;
    ++objectCount_;
    return ResultOk;
}

ResultCode SchedulerProximityReceiver::GetObjectCount(uint32_t* out) {
    return CopyOut(out, objectCount_);
}

ResultCode SchedulerProximityReceiver::GetObjects(uint32_t count, ComponentBase** objects) {
    if (!objects) return ResultInvalidPointer;
    if (count != objectCount_) return ResultOutOfRange;
    for (const ObjectEntry* entry = objects_; entry; entry = entry->next) {
        entry->object->AddRef();
        *objects++ = entry->object;
    }
    return ResultOk;
}

ResultCode SchedulerProximityReceiver::Register(uint32_t limit, SchedulerTaskInterface* task,
                                                ComponentBase* userData, int32_t value, int32_t* outId) {
    if (!task) return ResultInvalidPointer;
    TaskRecord* record = scheduler_.TakeRecord(tasks_, kProximityRecord, task, userData, value);
    if (!record) return ResultOutOfMemory;
    record->limit = limit;
    tasks_.Enlist(record, outId);
    return ResultOk;
}

ResultCode SchedulerProximityReceiver::RemoveObject(ComponentBase* object) {
    ObjectEntry* removed = nullptr;
    for (ObjectEntry** link = &objects_; *link;) {
        ObjectEntry* entry = *link;
        if (entry->object != object) {
            link = &entry->next;
            continue;
        }
        *link = entry->next;
        entry->next = removed;
        removed = entry;
        --objectCount_;
    }
    if (!removed) return ResultObjectListMismatch;
    while (removed) {
        ObjectEntry* next = removed->next;
        removed->object->Release();
        delete removed;
        removed = next;
    }
    return ResultOk;
}

ResultCode SchedulerProximityReceiver::RemoveTask(int32_t id) { return tasks_.Remove(id); }

ResultCode SchedulerProximityReceiver::SetPairList(ComponentBase* list) {
    ComponentBase* previous = pairList_;
    pairList_ = list;
    if (previous) previous->Release();
    return ResultOk;
}

ResultCode SchedulerProximityReceiver::GetPairList(ComponentBase** out) {
    return CopyOut(out, pairList_);
}

ResultCode SchedulerProximityReceiver::CheckModels(ModelGroupInterface** out) {
    if (!out) return ResultInvalidPointer;
    CoreServicesInterface* coreServices = scheduler_.CoreServices();
    if (!coreServices) return ResultNotInitialized;
    SceneGraphInterface* sceneGraph = nullptr;
    ResultCode result = coreServices->GetSceneGraph(&SceneGraphInterface::kIid, reinterpret_cast<void**>(&sceneGraph));
    if (Failed(result)) return result;
    NodeInterface* world = nullptr;
    result = GetPaletteItem(sceneGraph, kNodePalette, 0, &world);
    sceneGraph->Release();
    if (Failed(result)) return result;
    result = world->GetFlaggedModelGroup(out);
    world->Release();
    return result;
}

ResultCode SchedulerProximityReceiver::Step(uint32_t target) {
    SchedulerClock& clock = scheduler_.Clock();
    ModelGroupInterface* group = nullptr;
    if (CheckModels(&group) == ResultOk && group) {
        const ProximityStep step{static_cast<SchedulerInterface*>(&scheduler_), this, target, clock.previousSimTime, clock.simTime};
        if (const ResultCode stepped = group->Step(&step); Failed(stepped)) return stepped;
    }
    clock.SetServiced(target);
    return ResultOk;
}

ResultCode SchedulerProximityReceiver::ReportContact(uint32_t time, ModelPairInterface* pair) {
    if (scheduler_.Clock().running) scheduler_.Clock().SetServiced(time);
    if (!pair) return ResultOk;
    ContactCall call{{kContactCall, 0}, time, pair};
    const ResultCode ran = RunContactTasks(call);
    tasks_.Purge();
    return Failed(ran) ? ran : ApplyContact(*pair);
}

ResultCode SchedulerProximityReceiver::RunContactTasks(ContactCall& call) {
    ModelNodeInterface* models[2] = {};
    call.pair->GetModels(&models[0], &models[1]);
    ResultCode result = ResultOk;
    const auto runFor = [&](ComponentBase* model, bool swapped) {
        tasks_.ForEachRunnable([&](TaskRecord& record) {
            if (Failed(result) || record.userData != model) return;
            if (swapped) call.pair->SetSwapped(1);
            result = scheduler_.RunCounted(record, call.call);
            if (swapped) call.pair->SetSwapped(0);
        });
    };
    if (models[0]) runFor(models[0], false);
    if (models[1]) runFor(models[1], true);
    runFor(nullptr, false);
    return result;
}

ResultCode SchedulerProximityReceiver::ApplyContact(ModelPairInterface& pair) {
    ModelNodeInterface* models[2] = {};
    pair.GetModels(&models[0], &models[1]);
    uint32_t values[2] = {};
    for (uint32_t k = 0; k < 2; ++k) {
        ProximityParameters* parameters = ParametersOf(models[k]);
        if (!parameters) return ResultNotInitialized;
        pair.GetModelValue(k, &values[k]);
        if (parameters->GetPairFlag()) values[k] = 0;
    }
    if (values[0]) return values[1] ? pair.ApplyTransforms() : pair.ApplyTransform(0);
    return values[1] ? pair.ApplyTransform(1) : ResultOk;
}

void SchedulerProximityReceiver::Clear() {
    tasks_.Clear();
    // Detached first: releasing an object or the list may call back into this receiver.
    ObjectEntry* entry = objects_;
    objects_ = nullptr;
    objectCount_ = 0;
    while (entry) {
        ObjectEntry* next = entry->next;
        entry->object->Release();
        delete entry;
        entry = next;
    }
    SetPairList(nullptr);
}

}  // namespace scx
